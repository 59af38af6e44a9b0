#pragma once

#include "controls/controls.h"
#include "platform/volumes.h"
#include "window/gather.h"

#include <QObject>
#include <QTimer>
#include <memory>

namespace pelox::window {

// Keeps the drive list in step with the system: a volume mounted or unmounted while the window
// runs comes into or leaves the list within about two seconds, and the table is read at most
// about once a second however fast mounts come and go. A read is compared with the last one:
// only a volume that appeared is looked at, off the window's thread (a share that does not
// answer can hold a look for ever), and the list is shown again only when it changed. The
// current drive stays selected while it is there; when one goes, the open folder, if it went
// with it, gives way to the nearest folder above it that is still there.
class DriveWatch : public QObject {
public:
    DriveWatch(controls::DriveList& drives, controls::FolderList& folders,
               controls::FileList& files, QObject* parent);
    ~DriveWatch() override;
    DriveWatch(const DriveWatch&) = delete;
    DriveWatch& operator=(const DriveWatch&) = delete;

    int reReads() const { return reReads_; }
    int looks() const { return looks_; } // made off the window's thread

private:
    // Where the looks bring their answers: it outlives every look, and forgets the watch when
    // that goes.
    class Answers;

    void reReadNow();
    void lookAt(const platform::ListedVolume& volume);
    // A look's answer, brought back to the window's thread.
    void answered(const std::string& identity, bool answers);

    controls::DriveList& drives_;
    controls::FolderList& folders_;
    controls::FileList& files_;
    platform::VolumeChanges changes_;
    platform::FollowedVolumes followed_;
    std::shared_ptr<Answers> answers_;
    Gather gather_;
    QTimer ask_; // where the system has no descriptor to wait on
    int reReads_ = 0;
    int looks_ = 0;
};

} // namespace pelox::window
