#include "window/folder_watch.h"

#include "platform/folders.h"
#include "window/byte_text.h"
#include "window/report.h"

#include <QEvent>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>

namespace pelox::window {
namespace {

constexpr int GatherMs = 250;
constexpr int AtMostEveryMs = 1000;
// A folder changed this lately may change again within the same tick of its clock, which its
// times would not tell apart.
constexpr qint64 BusyMs = 1000;
constexpr int NotPaintedMs = 2000;

QDateTime modifiedTime(const QString& folder) {
    return QFileInfo(folder).fileTime(QFileDevice::FileModificationTime);
}

QDateTime changedTime(const QString& folder) {
    return QFileInfo(folder).fileTime(QFileDevice::FileMetadataChangeTime);
}

} // namespace

FolderWatch::FolderWatch(controls::FolderList& folders, controls::FileList& files, QObject* parent)
    : QObject(parent), folders_(folders), files_(files),
      gather_(GatherMs, AtMostEveryMs, [this] { gathered(); }) {
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::changed);
    addLater_.setSingleShot(true);
    connect(&addLater_, &QTimer::timeout, this, &FolderWatch::stopWaiting);
    if (auto* window = qobject_cast<QWidget*>(parent)) {
        window_ = window;
        window_->installEventFilter(this);
        // a window not shown by the first turn of the event loop is not waited for, nor one
        // that is not painted in a while (kept minimised, say)
        QTimer::singleShot(0, this, [this] {
            if (window_ && !window_->isVisible())
                stopWaiting();
            else if (window_ && !addLater_.isActive()) // painted already: the watches are due
                addLater_.start(NotPaintedMs);
        });
    }
    folders_.change.connect([this] { follow(); });
    files_.pathChange.connect([this] { follow(); });
    follow();
}

// Each folder is watched once and for as long as it is wanted: a watch taken off and put back
// would be lost on a folder that cannot be read at that moment, and with it the change that
// makes it readable again. One that cannot be added yet is tried again at the next follow.
void FolderWatch::follow() {
    QStringList wanted;
    for (const std::string& folder : platform::folderChain(folders_.path()))
        wanted.append(textOfBytes(folder));
    if (files_.path() != folders_.path())
        wanted.append(textOfBytes(files_.path()));
    QStringList unwanted;
    for (const QString& watched : watcher_.directories()) {
        if (!wanted.contains(watched))
            unwanted.append(watched);
        wanted.removeAll(watched);
    }
    if (!unwanted.isEmpty())
        watcher_.removePaths(unwanted);
    if (!window_) {
        if (!wanted.isEmpty())
            watcher_.addPaths(wanted); // a folder that cannot be watched is simply not followed
        return;
    }
    std::erase_if(waiting_, [&](const Waiting& one) { return !wanted.contains(one.folder); });
    for (const QString& folder : wanted) {
        if (std::none_of(waiting_.begin(), waiting_.end(),
                         [&](const Waiting& one) { return one.folder == folder; }))
            waiting_.push_back({folder, modifiedTime(folder), changedTime(folder),
                                QDateTime::currentDateTimeUtc()});
    }
}

// The window's first paint: the watches wait for the turn after it.
bool FolderWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Paint)
        addLater_.start(0);
    return QObject::eventFilter(watched, event);
}

void FolderWatch::stopWaiting() {
    if (window_)
        window_->removeEventFilter(this);
    window_ = nullptr;
    addWaiting();
}

void FolderWatch::addWaiting() {
    const std::vector<Waiting> waiting = std::move(waiting_);
    waiting_.clear();
    QStringList folders;
    for (const Waiting& one : waiting)
        folders.append(one.folder);
    if (!folders.isEmpty())
        watcher_.addPaths(folders); // a folder that cannot be watched is simply not followed
    for (const Waiting& one : waiting) {
        if (modifiedTime(one.folder) != one.modified || changedTime(one.folder) != one.changed ||
            one.modified.msecsTo(one.wanted) < BusyMs)
            changed(one.folder);
    }
}

void FolderWatch::changed(const QString& folder) {
    const std::string path = bytesOfText(folder);
    if (path == folders_.path() || path == files_.path())
        listedChanged_ = true;
    gather_.changed();
}

// A change above the listed folders costs a look at whether they are still there; the lists are
// read again only for a change in them, or when their own watch is missing.
void FolderWatch::gathered() {
    gather_.handling(); // a folder above that changes all the time costs a look a second
    const QStringList watched = watcher_.directories();
    const bool unwatched = !watched.contains(textOfBytes(folders_.path())) ||
                           !watched.contains(textOfBytes(files_.path()));
    if (listedChanged_ || unwatched)
        reReadNow();
    else // the look runs off the window's thread, and the lists move when it answers
        guarded("open the folder above the one that went",
                [&] { controls::leaveGoneFolder(folders_, files_); });
}

void FolderWatch::reReadNow() {
    gather_.handling();
    listedChanged_ = false;
    ++reReads_;
    // Both lists are told to read again before either reads, so that one scan serves both; what
    // was highlighted stays highlighted while it is still there, and a folder gone moves them to
    // the nearest folder above it that is still there.
    guarded("follow the ROM folder", [&] { files_.reRead(); });
    guarded("follow the folder list", [&] { folders_.reRead(); });
    follow(); // a folder that could not be watched before is tried again
}

} // namespace pelox::window
