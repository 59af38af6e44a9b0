/*
 * Sets up what a launch needs, filling the emulator model in memory instead of loading a model
 * file. useModel() sets the extensions and command and points the controls at the ROM folder;
 * addSwitch() and addList() append options, whose numbers tick() and chooseItem() take to set the
 * matching controls. launch() then runs GO on that state. Helpers that open or refresh a folder
 * wait for its read before they search the list.
 */
#include "support/launch_fixture.h"

#include "support/reads.h"
#include "support/run_program.h"

#include <algorithm>
#include <string>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace pelox::test {
namespace {

#ifdef _WIN32
const std::string TempName = "tmp\\peloxtmp";
#else
const std::string TempName = "tmp/peloxtmp-" + std::to_string(geteuid());
#endif

} // namespace

LaunchTest::LaunchTest() : LaunchTest("home", "roms", "emu", TempName) {}

LaunchTest::LaunchTest(const std::string& homeName, const std::string& romsName,
                       const std::string& emuName, const std::string& tempName)
    : home(root.makeFolder(homeName)), roms(root.makeFolder(romsName)),
      emu(root.makeFolder(emuName)), tmp(root / tempName) {
    // Entered before the controls are made, as they open the current folder.
    inHome_.emplace(home);
    controls = std::make_unique<Controls>();
    controls->Text3.setText(tmp);
    controls->Text4.setText(emu);
}

void LaunchTest::useModel(const std::vector<std::string>& extensions, int mode,
                          const std::string& command) {
    model.ExtCount = static_cast<long long>(extensions.size());
    // The model counts extensions from 1, the vector from 0.
    for (std::size_t i = 0; i < extensions.size(); ++i)
        model.Extension[i + 1] = extensions[i];
    model.EmuCommand = command;
    model.CommandMode = mode;
    // For "nes" and "zip" the pattern is "*.nes;*.zip". Above mode 2 the extensions are still in
    // the model, but File1 does not filter by them.
    std::string pattern;
    for (const std::string& extension : extensions)
        pattern += (pattern.empty() ? "*." : ";*.") + extension;
    controls->File1.setPattern(mode > 2 ? "*.niljun" : pattern);
    controls->Dir1.setPath(roms);
    controls->File1.setPath(roms);
    ASSERT_TRUE(finishReads(*controls));
}

void LaunchTest::chooseFile(const std::string& name) {
    // Read again, so that a file the test made since the last read is listed.
    controls->File1.refresh();
    ASSERT_TRUE(finishReads(*controls));
    const auto& names = controls->File1.names();
    const auto found = std::find(names.begin(), names.end(), name);
    ASSERT_NE(found, names.end()) << name << " is not listed";
    controls->File1.setListIndex(static_cast<int>(found - names.begin()));
}

void LaunchTest::chooseFolder(const std::string& folder, const std::string& name) {
    controls->Dir1.setPath(folder);
    controls->File1.setPath(folder);
    controls->Dir1.refresh();
    ASSERT_TRUE(finishReads(*controls));
    // An index of -1 means no sub-folder is highlighted, which leaves the opened folder itself as
    // the choice.
    if (name.empty()) {
        controls->Dir1.setListIndex(-1);
        return;
    }
    for (int i = 0; i < controls->Dir1.listCount(); ++i) {
        if (controls->Dir1.entry(i) == platform::joinPath(folder, name)) {
            controls->Dir1.setListIndex(i);
            return;
        }
    }
    FAIL() << name << " is not a sub-folder of " << folder;
}

int LaunchTest::addSwitch(const std::string& switchText) {
    // Options are numbered from 1 and the control slots from 0, so option 1 belongs to Check1[0]
    // and List1[0].
    const int option = model.OptionCount.toInt() + 1;
    model.OptionCount = option;
    model.OptionIsList[static_cast<std::size_t>(option)] = 0;
    model.OptionSwitch[static_cast<std::size_t>(option)] = switchText;
    return option;
}

int LaunchTest::addList(const std::vector<std::string>& switches) {
    const int option = model.OptionCount.toInt() + 1;
    const auto i = static_cast<std::size_t>(option);
    model.OptionCount = option;
    model.OptionIsList[i] = 1;
    model.ListItemCount[i] = static_cast<int>(switches.size());
    ListBox& list = controls->List1[i - 1];
    for (std::size_t j = 0; j < switches.size(); ++j) {
        // Both item tables are indexed by item first and option second, each from 1: the first
        // choice of option 2 is at [1][2].
        model.ListItemName[j + 1][i] = "Choice " + std::to_string(j + 1);
        model.ListItemSwitch[j + 1][i] = switches[j];
        list.addItem(model.ListItemName[j + 1][i]);
    }
    return option;
}

void LaunchTest::tick(int option, int value) {
    controls->Check1[static_cast<std::size_t>(option - 1)].setValue(value);
}

void LaunchTest::chooseItem(int option, int index) {
    controls->List1[static_cast<std::size_t>(option - 1)].setListIndex(index);
}

launch::LaunchResult LaunchTest::launch() {
    // The result comes through a callback, perhaps only once a folder read has answered, so it is
    // looked at after finishReads(). Without one the test fails and gets a default result.
    std::optional<launch::LaunchResult> result;
    launch::launch(model, emu, *controls,
                   [&](const launch::LaunchResult& answer) { result = answer; });
    EXPECT_TRUE(finishReads(*controls));
    if (!result)
        ADD_FAILURE() << "GO gave no result";
    return result.value_or(launch::LaunchResult{});
}

void LaunchTest::placeLauncher() {
    // The recording program writes beside its own path unless RECORD_ARGS_FILE is set, so the copy
    // in home leaves its record where launcherRecord() looks.
    copyProgram(RECORD_ARGS_PATH, platform::joinPath(home, platform::launcherFileName()));
}

std::vector<std::string> LaunchTest::commandLines() const {
    const std::string text = readFile(commandFile());
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\r\nb\r\n" gives "a" and "b" and leaves start at 6, the size of the text. Anything after
    // the last CR LF is not returned and fails the check below.
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         start = end + 2, end = text.find("\r\n", start))
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the file does not end with CR LF";
    return lines;
}

} // namespace pelox::test
