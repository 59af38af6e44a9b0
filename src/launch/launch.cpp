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

// The ROM the launch hands on: the chosen entry, its full path, and the name pelox.cmd gives it.
struct Rom {
    RomEntry chosen;
    std::string path;
    std::string romName;
};

// Folder mode: the highlighted folder, counted among the sub-folders of its parent.
Rom highlightedFolder(const Controls& controls, const std::string& extension) {
    const std::string path = controls.Dir1.entry(controls.Dir1.listIndex());
    const std::string name = platform::lastComponent(path);
    if (name.empty())
        throw LaunchError("the root folder " + path + " has no name to launch as a ROM folder");
    Rom rom{folderRomEntry(name, extension), path, {}};
    if (rom.chosen.romName.empty())
        throw LaunchError("the folder name \"" + name + "\" is only blanks");
    rom.romName = siblingShortName(path, rom.chosen);
    return rom;
}

// File mode: the current entry of File1, counted over the folder as it is now, as the launcher
// will count.
Rom chosenFile(const Controls& controls, const std::vector<std::string>& extensions) {
    const std::string fileName = controls.File1.fileName();
    Rom rom{fileRomEntry(fileName), platform::joinPath(controls.File1.path(), fileName), {}};
    try {
        rom.romName = shortFileName(controls.File1.path(), extensions, rom.chosen);
    } catch (const LaunchFileError&) {
        // a folder gone unreadable since File1 listed it: counted over the names File1 shows
        ShortNameCount count(rom.chosen, false);
        const std::string prefix = numberingPrefix(rom.chosen.romName);
        for (const std::string& name : controls.File1.names()) {
            if (beginsWithPrefix(name, prefix, false))
                count.add(name);
        }
        rom.romName = count.name();
    }
    return rom;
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
void checkFoundByName(const Rom& rom, const std::string& romFolder,
                      const std::vector<std::string>& extensions) {
    const std::optional<FoundRom> found = lookUpRom(rom.romName, romFolder, true, extensions);
    if (!found || found->path != rom.path)
        throw LaunchError("the launcher would not find the folder " + rom.path + " by the name " +
                          rom.romName + (found ? " (it would take " + found->path + ")" : "") +
                          "; rename the folder or open the folder that holds it");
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

LaunchResult launch(const EmulatorModel& model, const std::string& emuDir,
                    const Controls& controls) {
    const std::string extension = romExtension(controls.File1.fileName());
    if (!model.folderMode() && (controls.File1.fileName().empty() || !accepts(model, extension)))
        return {Outcome::NotAccepted, {}};
    try {
        const std::vector<std::string> extensions = extensionsOf(model);
        const Rom rom = model.folderMode() ? highlightedFolder(controls, extension)
                                           : chosenFile(controls, extensions);

        CommandFile file;
        file.commandMode = model.CommandMode;
        file.homeFolder = controls.File2.path();
        file.tempFolder = controls.Text3.text();
        file.emuCommand = platform::toUpper(model.EmuCommand);
        file.emuFolder = emuDir;
        if (model.folderMode())
            checkFoundByName(rom, controls.File1.path(), extensions);
        file.romName = rom.romName;
        file.romFolder = controls.File1.path();
        file.optionText = buildOptionText(model, controls);
        file.extensions = extensions;
        file.text(); // a value with a line break is refused before anything else is looked at
        checkWhole("the ROM", rom.path);
        checkWhole("the ROM folder", file.romFolder);
        checkWhole("the emulator folder", file.emuFolder);
        checkWhole("the home folder", file.homeFolder);
        checkWhole("the temporary folder", file.tempFolder);

        const std::string launcher = findLauncher(file.homeFolder);
        file.write(commandFilePath(file.homeFolder));
        return {Outcome::Started, {}, platform::startDetached(launcher, file.homeFolder)};
    } catch (...) {
        return failed(reasonOfCaught("pelox", "GO")); // nothing started, and the user is told why
    }
}

} // namespace pelox::launch
