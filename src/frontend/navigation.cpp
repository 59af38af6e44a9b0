#include "frontend/front_end.h"
#include "platform/folders.h"
#include "platform/volumes.h"

namespace pelox::frontend {

void FrontEnd::connectHandlers() {
    controls_.Drive1.change.connect([this] { driveChanged(); });
    controls_.Dir1.change.connect([this] {
        unopenedRomDir_.reset();
        steps().run("list the folder", [&] { controls_.File1.setPath(controls_.Dir1.path()); });
    });
    controls_.Text4.change.connect([this] { state_.EmuDir = controls_.Text4.text(); });
    controls_.File2.pathChange.connect([this] { homeFolderChanged(); });
}

// The folder list opens the drive's current folder: the process's own when it lies on that
// drive, else the drive's root.
void FrontEnd::driveChanged() {
    steps().run("open the drive", [&] {
        const std::string drive = controls_.Drive1.drive();
        const std::string current = platform::currentFolder();
        const std::vector<std::string>& drives = controls_.Drive1.drives();
        const bool onDrive = platform::volumeOf(current, drives) == controls_.Drive1.listIndex();
        controls_.Dir1.setPath(onDrive ? current : drive);
    });
}

} // namespace pelox::frontend
