#include "window/folder_watch.h"

#include "platform/folders.h"
#include "window/byte_text.h"
#include "window/report.h"

#include <algorithm>

namespace pelox::window {
namespace {

constexpr int GatherMs = 250;
constexpr int AtMostEveryMs = 1000;

} // namespace

FolderWatch::FolderWatch(controls::FolderList& folders, controls::FileList& files, QObject* parent)
    : QObject(parent), folders_(folders), files_(files),
      gather_(GatherMs, AtMostEveryMs, [this] { gathered(); }) {
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::changed);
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
    if (!wanted.isEmpty())
        watcher_.addPaths(wanted); // a folder that cannot be watched is simply not followed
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
    if (listedChanged_ || unwatched || !platform::isFolder(folders_.path()) ||
        !platform::isFolder(files_.path()))
        reReadNow();
}

void FolderWatch::reReadNow() {
    gather_.handling();
    listedChanged_ = false;
    ++reReads_;
    // the open folder went: the nearest folder above it that is still there opens instead
    guarded("open the folder above the one that went",
            [&] { controls::leaveGoneFolder(folders_, files_); });
    guarded("follow the ROM folder", [&] {
        const std::string chosen = files_.fileName();
        files_.refresh();
        const std::vector<std::string>& names = files_.names();
        if (const auto at = std::find(names.begin(), names.end(), chosen);
            !chosen.empty() && at != names.end())
            files_.setListIndex(static_cast<int>(at - names.begin()));
    });
    guarded("follow the folder list", [&] {
        const int index = folders_.listIndex();
        const std::string highlighted = index >= 0 ? folders_.entry(index) : std::string();
        folders_.refresh();
        if (index < 0) {
            folders_.setListIndex(index); // the open folder or an ancestor: still there
            return;
        }
        for (int i = 0; i < folders_.listCount(); ++i) {
            if (folders_.entry(i) == highlighted) {
                folders_.setListIndex(i);
                return;
            }
        }
    });
    follow(); // a folder that could not be watched before is tried again
}

} // namespace pelox::window
