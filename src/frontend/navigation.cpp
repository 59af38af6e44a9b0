#include "frontend/front_end.h"
#include "platform/folders.h"
#include "platform/volumes.h"

namespace pelox::frontend {

void FrontEnd::connectHandlers() {
    controls_.Drive1.change.connect([this] { driveChanged(); });
    controls_.Dir1.change.connect([this] { folderOpened(); });
    controls_.Text3.change.connect([this] { folderTyped(controls_.Text3); });
    controls_.Text4.change.connect([this] {
        folderTyped(controls_.Text4);
        state_.EmuDir = controls_.Text4.text();
    });
    controls_.File2.pathChange.connect([this] { homeFolderChanged(); });
}

// The ROM list follows the folder list. A folder the list found not there and left for the
// nearest one is said; when it was the load's ROM folder (a drive not plugged in), that folder
// is saved back as it was until the user opens another.
void FrontEnd::folderOpened() {
    const std::string& left = controls_.Dir1.left();
    if (!left.empty())
        steps().failed("the folder " + left + " is not there; the lists show " +
                       controls_.Dir1.path());
    if (!left.empty() && left == romDirOfLoad_)
        unopenedRomDir_ = state_.RomDir;
    else
        unopenedRomDir_.reset();
    romDirOfLoad_.clear();
    steps().run("list the folder", [&] { controls_.File1.setPath(controls_.Dir1.path()); });
}

// A folder typed or pasted: line breaks cannot be part of one, and the double quotes that a
// copied path often comes in are no part of its name.
void FrontEnd::folderTyped(controls::TextBox& box) {
    if (cleaningFolder_)
        return;
    std::string text = box.text();
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    if (text == box.text())
        return;
    cleaningFolder_ = true; // one pair of quotes only, however many the text holds
    box.setText(text);
    cleaningFolder_ = false;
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
