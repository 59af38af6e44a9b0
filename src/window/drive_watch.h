#pragma once

#include "controls/controls.h"
#include "platform/volumes.h"
#include "window/gather.h"

#include <QObject>
#include <QTimer>

namespace pelox::window {

// Keeps the drive list in step with the system: a volume mounted or unmounted while the window
// runs comes into or leaves the list within about two seconds, and the table is read at most
// about once a second however fast mounts come and go. The current drive stays selected while
// it is there; when it goes, the open folder, if it went with it, gives way to the nearest
// folder above it that is still there.
class DriveWatch : public QObject {
public:
    DriveWatch(controls::DriveList& drives, controls::FolderList& folders,
               controls::FileList& files, QObject* parent);

    int reReads() const { return reReads_; }

private:
    void reReadNow();

    controls::DriveList& drives_;
    controls::FolderList& folders_;
    controls::FileList& files_;
    platform::VolumeChanges changes_;
    Gather gather_;
    QTimer ask_; // where the system has no descriptor to wait on
    int reReads_ = 0;
};

} // namespace pelox::window
