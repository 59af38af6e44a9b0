#include "window/folder_watch.h"

#include "platform/folders.h"
#include "window/byte_text.h"
#include "window/handle_watch.h"
#include "window/report.h"

#include <QStringList>
#include <chrono>
#include <map>

namespace pelox::window {
namespace {

using What = platform::FolderWatches::What;

constexpr int GatherMs = 250;
constexpr int AtMostEveryMs = 1000;
// A folder changed this lately may change again within the same tick of its clock, which its
// times would not tell apart.
constexpr auto BusyWhile = std::chrono::seconds(1);

} // namespace

FolderWatch::FolderWatch(controls::FolderList& folders, controls::FileList& files, QObject* parent)
    : QObject(parent), folders_(folders), files_(files),
      watches_(std::make_shared<platform::FolderWatches>()),
      self_(std::make_shared<FolderWatch*>(this)),
      gather_(GatherMs, AtMostEveryMs, [this] { gathered(); }) {
    if (watches_->descriptor() < 0) {
        fallback_ = new QFileSystemWatcher(this);
        connect(fallback_, &QFileSystemWatcher::directoryChanged, this,
                [this](const QString& folder) { changed(bytesOfText(folder)); });
    } else {
        watchHandle(*this, watches_->descriptor(), [this] {
            for (const std::string& folder : watches_->changed())
                changed(folder);
        });
        // the listed folders' watches go on just after each of their readings, on its thread
        if (controls::Reader* reader = files_.reader()) {
            reader->afterEachRead(
                [watches = watches_, alive = std::weak_ptr<FolderWatch*>(self_)](
                    const std::string& folder,
                    std::chrono::system_clock::time_point scanned) -> controls::Reader::Answer {
                    const bool on = watches->watching(folder);
                    if (on || !watches->put(folder) ||
                        !watches->changedSince(folder, scanned - BusyWhile))
                        return {};
                    return [alive, folder] {
                        if (const auto watch = alive.lock())
                            (*watch)->changed(folder);
                    };
                });
        }
    }
    folders_.change.connect([this] { follow(); });
    files_.pathChange.connect([this] { follow(); });
    follow();
}

// Each folder is watched once and for as long as it is wanted: a watch taken off and put back
// would be lost on a folder that cannot be read at that moment, and with it the change that
// makes it readable again. One that cannot be put on yet is tried again at the next follow.
void FolderWatch::follow() {
    std::map<std::string, What> wanted;
    for (const std::string& folder : platform::folderChain(folders_.path()))
        wanted[folder] = What::Self;
    wanted[folders_.path()] = What::Entries;
    wanted[files_.path()] = What::Entries;
    if (fallback_) {
        QStringList folders;
        for (const auto& [folder, what] : wanted)
            folders.append(textOfBytes(folder));
        QStringList unwanted;
        for (const QString& watched : fallback_->directories()) {
            if (!folders.contains(watched))
                unwanted.append(watched);
            folders.removeAll(watched);
        }
        if (!unwanted.isEmpty())
            fallback_->removePaths(unwanted);
        if (!folders.isEmpty())
            fallback_->addPaths(folders); // a folder that cannot be watched is simply not followed
        return;
    }
    watches_->want(wanted);
    for (const auto& [folder, what] : wanted) {
        if (watches_->watching(folder))
            continue;
        if (!files_.reader())
            watches_->put(folder); // lists read on the spot are watched on the spot
        else if (what == What::Self)
            putAbove(folder);
    }
}

// A folder above the open one, watched off the window's thread. One that went before its watch
// was on is a change all the same.
void FolderWatch::putAbove(const std::string& folder) {
    if (!putting_.insert(folder).second)
        return; // under way already, perhaps held by a share
    guarded("watch the folders above the open one", [&] {
        files_.reader()->errand([watches = watches_, alive = std::weak_ptr<FolderWatch*>(self_),
                                 folder]() -> controls::Reader::Answer {
            const bool gone = !watches->put(folder) && !platform::isFolder(folder);
            return [alive, folder, gone] {
                if (const auto watch = alive.lock()) {
                    (*watch)->putting_.erase(folder);
                    if (gone)
                        (*watch)->changed(folder);
                }
            };
        });
    });
}

void FolderWatch::changed(const std::string& folder) {
    if (folder == folders_.path() || folder == files_.path())
        listedChanged_ = true;
    gather_.changed();
}

// A change above the listed folders costs a look at whether they are still there; the lists are
// read again only for a change in them, or when their own watch is missing.
void FolderWatch::gathered() {
    gather_.handling(); // a folder above that changes all the time costs a look a second
    const auto watched = [&](const std::string& folder) {
        return fallback_ ? fallback_->directories().contains(textOfBytes(folder))
                         : watches_->watching(folder);
    };
    if (listedChanged_ || !watched(folders_.path()) || !watched(files_.path()))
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
