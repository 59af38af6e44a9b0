#include "launch/launch.h"

#include "error/programming_error.h"
#include "launch/launch_error.h"
#include "launchfile/command_file.h"
#include "launchfile/launchfile_error.h"
#include "launchfile/rom_listing.h"
#include "launchfile/rom_lookup.h"
#include "launchfile/short_name.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/process.h"
#include "platform/text_encoding.h"
#include "platform/texts.h"

#include <optional>
#include <utility>
#include <vector>

namespace pelox::launch {

using namespace launchfile; // the rules GO shares with the launcher
using textfiles::EmulatorModel;

namespace {

using Outcome = LaunchResult::Outcome;

// The ROM the launch hands on: the chosen entry and its full path.
struct Rom {
    RomEntry chosen;
    std::string path;
};

// Folder mode: the highlighted folder, to be counted among the sub-folders of its parent.
Rom highlightedFolder(const Controls& controls, const std::string& extension) {
    const std::string path = controls.Dir1.entry(controls.Dir1.listIndex());
    const std::string name = platform::lastComponent(path);
    if (name.empty())
        throw LaunchError("the root folder " + path + " has no name to launch as a ROM folder");
    Rom rom{folderRomEntry(name, extension), path};
    if (rom.chosen.romName.empty())
        throw LaunchError("the folder name \"" + name + "\" is only blanks");
    return rom;
}

// File mode: the current entry of File1.
Rom chosenFile(const Controls& controls) {
    const std::string fileName = controls.File1.fileName();
    return {fileRomEntry(fileName), platform::joinPath(controls.File1.path(), fileName)};
}

bool accepts(const EmulatorModel& model, const std::string& extension) {
    for (int i = 1; i <= model.extCount(); ++i) {
        if (platform::equalsNoCase(extension, model.Extension[static_cast<std::size_t>(i)]))
            return true;
    }
    return false;
}

std::vector<std::string> extensionsOf(const EmulatorModel& model) {
    std::vector<std::string> extensions;
    for (int i = 1; i <= model.extCount(); ++i)
        extensions.push_back(platform::toUpper(model.Extension[static_cast<std::size_t>(i)]));
    return extensions;
}

// Folder names lose their blanks and are not numbered unless shortened, so two folders can share
// a name: the launcher must find the chosen one by it.
void checkFoundByName(const Rom& rom, const std::string& romName, const std::string& romFolder,
                      const std::vector<std::string>& extensions) {
    const std::optional<FoundRom> found = lookUpRom(romName, romFolder, true, extensions);
    if (!found || found->path != rom.path)
        throw LaunchError("the launcher would not find the folder " + rom.path + " by the name " +
                          romName + (found ? " (it would take " + found->path + ")" : "") +
                          "; rename the folder or open the folder that holds it");
}

// What GO took from the controls when it was pressed: all it needs to go on without them, on
// whichever thread.
struct Go {
    bool folderMode = false;
    Rom rom;
    CommandFile file;      // all but the ROM name
    controls::Names shown; // File1's names, for a folder gone unreadable since
};

// A file keeps its name, and needs no look at its folder, unless it is shortened.
bool needsLook(const Go& go) {
    return go.folderMode || !keepsItsName(go.rom.chosen);
}

// The name pelox.cmd hands on, counted over the folder as it is now, as the launcher will count:
// the look at the ROM folder, which waits as long as the folder does.
std::string romNameOf(const Go& go) {
    if (go.folderMode) {
        const std::string romName = siblingShortName(go.rom.path, go.rom.chosen);
        checkFoundByName(go.rom, romName, go.file.romFolder, go.file.extensions);
        return romName;
    }
    try {
        return shortFileName(go.file.romFolder, go.file.extensions, go.rom.chosen);
    } catch (const LaunchFileError&) {
        // a folder gone unreadable since File1 listed it: counted over the names File1 showed
        ShortNameCount count(go.rom.chosen, false);
        const std::string prefix = numberingPrefix(go.rom.chosen.romName);
        for (const std::string& name : *go.shown) {
            if (beginsWithPrefix(name, prefix, false))
                count.add(name);
        }
        return count.name();
    }
}

// The launcher in the home folder, else the one installed beside this program.
std::string findLauncher(const std::string& home) {
    const std::string name = platform::launcherFileName();
    std::string launcher;
    if (const auto real = platform::findNameNoCase(home, name);
        real && platform::isFile(platform::joinPath(home, *real)))
        launcher = platform::joinPath(home, *real);
    else if (const std::string beside = platform::joinPath(platform::programFolder(), name);
             platform::isFile(beside))
        launcher = beside;
    else
        throw LaunchError("no launcher program: neither " + platform::joinPath(home, name) +
                          " nor " + beside + " exists");
    if (!platform::isExecutableFile(launcher))
        throw LaunchError("the launcher " + launcher + " is not an executable program");
    return launcher;
}

// A name Windows gave with a part that no UTF-8 can carry would open another file or none.
void checkWhole(const std::string& what, const std::string& path) {
    if (!platform::isWholeName(path))
        throw LaunchError(what + " " + path +
                          " has a character in its name that no UTF-8 can carry (shown as " +
                          std::string(platform::Replacement) + "); rename it to launch it");
}

LaunchResult failed(const std::string& why) {
    return {Outcome::Failed, "cannot launch: " + why};
}

std::string commandFilePath(const std::string& home) {
    const std::string name(CommandFileName);
    return platform::joinPath(home, platform::findNameNoCase(home, name).value_or(name));
}

} // namespace

std::string buildOptionText(const EmulatorModel& model, const Controls& controls) {
    std::string text;
    for (int i = 1; i <= model.optionCount(); ++i) {
        const auto slot = static_cast<std::size_t>(i - 1);
        if (controls.Check1[slot].value() != 1)
            continue;
        text += " ";
        const auto option = static_cast<std::size_t>(i);
        if (!model.isList(i)) {
            text += model.OptionSwitch[option];
            continue;
        }
        // No chosen item, or one the tables do not hold, adds nothing but the blank.
        const int k = controls.List1[slot].listIndex() + 1;
        if (k >= 1 && k <= model.ListItemCount[option] && k <= EmulatorModel::MaxChoices &&
            i <= EmulatorModel::MaxListOption)
            text += model.ListItemSwitch[static_cast<std::size_t>(k)][option];
    }
    return text;
}

namespace {

// The rest of GO, on the host's thread, once the ROM name is known.
LaunchResult takeOff(Go go, std::string romName) {
    try {
        go.file.romName = std::move(romName);
        go.file.text(); // a value with a line break is refused before anything else is looked at
        const std::string launcher = findLauncher(go.file.homeFolder);
        go.file.write(commandFilePath(go.file.homeFolder));
        return {Outcome::Started, {}, platform::startDetached(launcher, go.file.homeFolder)};
    } catch (...) {
        return failed(reasonOfCaught("pelox", "GO")); // nothing started, and the user is told why
    }
}

} // namespace

void launch(const EmulatorModel& model, const std::string& emuDir, Controls& controls,
            std::function<void(const LaunchResult&)> done) {
    const std::string extension = romExtension(controls.File1.fileName());
    if (!model.folderMode() && (controls.File1.fileName().empty() || !accepts(model, extension))) {
        done({Outcome::NotAccepted, {}});
        return;
    }
    Go go;
    try {
        go.folderMode = model.folderMode();
        go.rom = go.folderMode ? highlightedFolder(controls, extension) : chosenFile(controls);
        go.shown = controls.File1.sharedNames();
        go.file.commandMode = model.CommandMode;
        go.file.homeFolder = controls.File2.path();
        go.file.tempFolder = controls.Text3.text();
        go.file.emuCommand = platform::toUpper(model.EmuCommand);
        go.file.emuFolder = emuDir;
        go.file.romFolder = controls.File1.path();
        go.file.optionText = buildOptionText(model, controls);
        go.file.extensions = extensionsOf(model);
        checkWhole("the ROM", go.rom.path);
        checkWhole("the ROM folder", go.file.romFolder);
        checkWhole("the emulator folder", go.file.emuFolder);
        checkWhole("the home folder", go.file.homeFolder);
        checkWhole("the temporary folder", go.file.tempFolder);
    } catch (...) {
        done(failed(reasonOfCaught("pelox", "GO")));
        return;
    }
    if (!needsLook(go)) {
        std::string romName = go.rom.chosen.romName;
        done(takeOff(std::move(go), std::move(romName)));
        return;
    }
    const std::string folder = go.file.romFolder;
    try {
        controls.reader.errand(
            [go, done]() -> controls::Reader::Answer {
                std::string romName, why;
                try {
                    romName = romNameOf(go);
                } catch (...) {
                    why = reasonOfCaught("pelox", "GO");
                }
                return [go, done, romName, why] {
                    done(why.empty() ? takeOff(go, romName) : failed(why));
                };
            },
            controls::NoAnswer,
            [folder, done] {
                done(failed("the ROM folder " + folder + " does not answer; GO did nothing"));
            });
    } catch (const ControlError& error) {
        done(failed(error.what()));
    }
}

} // namespace pelox::launch
