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
    : QObject(parent), folders_(folders), files_(files) {
    gather_.setSingleShot(true);
    connect(&gather_, &QTimer::timeout, this, &FolderWatch::reReadNow);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::changed);
    folders_.change.connect([this] { follow(); });
    files_.pathChange.connect([this] { follow(); });
    follow();
}

void FolderWatch::follow() {
    const QStringList watched = watcher_.directories();
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    QStringList wanted{textOfBytes(folders_.path())};
    if (files_.path() != folders_.path())
        wanted.append(textOfBytes(files_.path()));
    watcher_.addPaths(wanted); // a folder that cannot be watched is simply not followed
}

void FolderWatch::changed() {
    if (gather_.isActive())
        return;
    int wait = GatherMs;
    if (sinceReRead_.isValid())
        wait = std::max(wait, AtMostEveryMs - static_cast<int>(sinceReRead_.elapsed()));
    gather_.start(wait);
}

void FolderWatch::reReadNow() {
    gather_.stop();
    sinceReRead_.start();
    ++reReads_;
    // the open folder went: the nearest folder above it that is still there opens instead
    if (!platform::isFolder(folders_.path())) {
        guarded("open the folder above the one that went", [&] {
            const std::vector<std::string> chain = platform::folderChain(folders_.path());
            for (auto folder = chain.rbegin(); folder != chain.rend(); ++folder) {
                if (platform::isFolder(*folder)) {
                    folders_.setPath(*folder);
                    break;
                }
            }
        });
    }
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
    follow(); // a watch on a folder that was replaced follows the new one
}

} // namespace pelox::window
