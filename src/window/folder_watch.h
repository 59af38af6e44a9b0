#pragma once

#include "controls/controls.h"
#include "window/gather.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <vector>

namespace pelox::window {

// Keeps the folder list and the ROM list in step with the disk: a file or sub-folder added,
// removed or renamed in the open folder shows up without the user doing anything. Changes are
// gathered for a moment and read once for the lot, at most about once a second, so a folder
// that changes all the time (a download under way) costs one re-read a second. What was
// highlighted stays highlighted while it is still there. The folders above the open one are
// watched too: when the open folder or one above it is renamed, moved or removed, the nearest
// folder above it that is still there opens. In a window (parent) that has not been painted yet,
// the watches wait until it has: a watch costs the kernel a mark on each entry the folder holds,
// and the lists are shown first; a change meanwhile is seen by the folder's times.
class FolderWatch : public QObject {
public:
    FolderWatch(controls::FolderList& folders, controls::FileList& files, QObject* parent);

    // The re-read at the end of the moment, now: for tests and for the bench.
    void reReadNow();
    int reReads() const { return reReads_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A folder to watch once the window has been painted, with its times when it was wanted.
    struct Waiting {
        QString folder;
        QDateTime modified, changed, wanted;
    };

    void follow();
    void stopWaiting();
    void addWaiting();
    void changed(const QString& folder);
    void gathered();

    controls::FolderList& folders_;
    controls::FileList& files_;
    QFileSystemWatcher watcher_;
    QWidget* window_ = nullptr; // while it has not been painted
    std::vector<Waiting> waiting_;
    QTimer addLater_;
    Gather gather_;
    bool listedChanged_ = false; // else only a folder above them changed
    int reReads_ = 0;
};

} // namespace pelox::window
