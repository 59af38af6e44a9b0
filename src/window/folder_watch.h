#pragma once

#include "controls/controls.h"
#include "platform/folder_watches.h"
#include "window/gather.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <memory>
#include <set>
#include <string>

namespace pelox::window {

// Keeps the folder list and the ROM list in step with the disk: a file or sub-folder added,
// removed or renamed in the open folder shows up without the user doing anything. Changes are
// gathered for a moment and read once for the lot, at most about once a second, so a folder
// that changes all the time (a download under way) costs one re-read a second. What was
// highlighted stays highlighted while it is still there. The folders above the open one are
// watched for their own move or removal alone, so files made beside the open folder wake
// nothing: when the open folder or one above it is renamed, moved or removed, the nearest folder
// above it that is still there opens. A watch is put on off the window's thread (it looks the
// folder up, which can wait on a share): the open folder's just after each of its readings has
// answered, and what changed between the reading and the watch is told by the folder's times.
// Where the system offers no such watches (Windows), the window's own watcher watches them all.
class FolderWatch : public QObject {
public:
    FolderWatch(controls::FolderList& folders, controls::FileList& files, QObject* parent);

    // The re-read at the end of the moment, now: for tests and for the bench.
    void reReadNow();
    int reReads() const { return reReads_; }

private:
    void follow();
    void putAbove(const std::string& folder);
    void changed(const std::string& folder);
    void gathered();

    controls::FolderList& folders_;
    controls::FileList& files_;
    // kept by every put still under way, which may outlive the window
    std::shared_ptr<platform::FolderWatches> watches_;
    QFileSystemWatcher* fallback_ = nullptr; // where there are no watches of the system's
    std::shared_ptr<FolderWatch*> self_;     // for an answer that comes when it may be gone
    std::set<std::string> putting_;          // folders above whose watch is under way
    Gather gather_;
    bool listedChanged_ = false; // else only a folder above them changed
    int reReads_ = 0;
};

} // namespace pelox::window
