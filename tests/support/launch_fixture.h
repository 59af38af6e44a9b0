#pragma once

#include "launch/launch.h"
#include "platform/folders.h"
#include "platform/texts.h"
#include "support/control_names.h"
#include "support/temp_folder.h"
#include "textfiles/emulator_model.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelox::test {

// A home folder, a ROM folder, an emulator folder and a temporary folder (not yet made) in a
// temporary tree, with the controls of a front end started in the home folder.
class LaunchTest : public ::testing::Test {
protected:
    LaunchTest();
    // The four folders by these names, paths below the tree (the temporary folder not made).
    LaunchTest(const std::string& homeName, const std::string& romsName, const std::string& emuName,
               const std::string& tempName);

    // The model's extensions and command; File1 lists the ROM folder as loading would.
    void useModel(const std::vector<std::string>& extensions, int mode,
                  const std::string& command = "RUNEMU");
    // Makes the file current in File1 (it must be listed).
    void chooseFile(const std::string& name);
    // Opens folder in Dir1 and File1 and highlights its sub-folder name ("" for the folder itself).
    void chooseFolder(const std::string& folder, const std::string& name);

    // Adds an option and returns its number.
    int addSwitch(const std::string& switchText);
    int addList(const std::vector<std::string>& switches);
    void tick(int option, int value = 1);
    void chooseItem(int option, int index);

    // The launcher in the home folder: the recording program, which writes launcherRecord().
    void placeLauncher();
    std::string launcherRecord() const {
        return platform::joinPath(home, platform::launcherFileName() + ".record");
    }

    // GO, and its result once the look at the ROM folder it may need has answered.
    launch::LaunchResult launch();
    std::string commandFile() const { return platform::joinPath(home, "pelox.cmd"); }
    std::vector<std::string> commandLines() const; // split at CR LF

    TempFolder root;
    std::string home, roms, emu, tmp;
    textfiles::EmulatorModel model;
    std::unique_ptr<Controls> controls;

private:
    std::optional<InFolder> inHome_;
};

} // namespace pelox::test
