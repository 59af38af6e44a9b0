#include "frontend/front_end.h"
#include "platform/folders.h"
#include "textfiles/model_file.h"

namespace pelox::frontend {

void FrontEnd::loadEmulator(bool resetFirst) {
    Steps& steps = this->steps();
    if (resetFirst) {
        state_.OptionCount = 0;
        state_.ExtCount = 0;
        state_.EmuCommand.clear();
        state_.CommandMode = 0;
        state_.EmuDir.clear();
        state_.RomDir.clear();
    }
    for (ListBox& list : controls_.List1)
        list.clear();

    modelOpened_ = false;
    optionsReadInFull_ = false;
    modelFaults_.clear();
    steps.run("read the model file", [&] { readModelFile(); });
    buildOptionPanel();

    const bool found = steps.test("look for the settings file", [&] { return findSettings(); });
    // a model never opened gets no settings file: the defaults are shown, not written
    if (!found)
        steps.run("note the missing settings file", [&] { seen_.sawNoFile(settingsPath()); });
    if (!found && modelOpened_)
        steps.run("write the settings file", [&] { writeDefaultSettings(); });
    steps.run("list the home folder", [&] { controls_.File2.refresh(); });
    readSettings(found || modelOpened_);
    applySettings();

    // Whether the folder is there, the lists learn from their reading: one found not there
    // moves them to the nearest folder that is, and the folder is kept (folderOpened).
    romReadingsAtLoad_ = controls_.File1.readings();
    const bool opened =
        steps.run("open the ROM folder", [&] { controls_.Dir1.setPath(state_.RomDir); });
    unopenedRomDir_.reset();
    romDirOfLoad_ = opened ? controls_.Dir1.path() : std::string();
    if (!opened && !state_.RomDir.empty())
        unopenedRomDir_ = state_.RomDir;
    if (!resetFirst) {
        steps.run("list the ROM folder", [&] { controls_.File1.setPath(state_.RomDir); });
    } else {
        steps.run("list the ROM folder", [&] { controls_.File1.refresh(); });
        steps.run("list the folders", [&] { controls_.Dir1.refresh(); });
    }
}

void FrontEnd::readModelFile() {
    const std::string path = platform::joinPath(controls_.File2.path(), state_.currentModelFile());
    const textfiles::ModelReadResult result = textfiles::readModelFile(path, state_);
    // said at every read, start-up included; a switch shows them in a box as well
    modelFaults_ = result.faultLines();
    warn(modelFaults_);
    modelOpened_ = true;
    optionsReadInFull_ = result.optionsReadInFull;
    // Set before the refresh below, so the list is read with the new pattern; a model without one
    // leaves the earlier pattern in force.
    if (result.romPattern)
        controls_.File1.setPattern(*result.romPattern);
    steps().run("list the ROM folder", [&] { controls_.File1.refresh(); });
}

} // namespace pelox::frontend
