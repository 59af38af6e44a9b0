#include "launch/launch.h"

#include "launch/rom_lookup.h"
#include "launch/short_name.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/process.h"
#include "platform/texts.h"
#include "textfiles/file_error.h"
#include "textfiles/line_writer.h"

#include <optional>
#include <utility>
#include <vector>

namespace pelox::launch {
namespace {

using Outcome = LaunchResult::Outcome;
using textfiles::EmulatorModel;

LaunchResult failed(std::string message) {
    return {Outcome::Failed, "cannot launch: " + std::move(message)};
}

// The ROM the launch hands on: the chosen entry, its full path, and the listing its short name
// is counted in.
struct Rom {
    RomEntry chosen;
    std::string path;
    std::vector<RomEntry> listing;
};

// Folder mode: the highlighted folder, counted among the sub-folders of its parent.
std::optional<Rom> highlightedFolder(const Controls& controls, const std::string& extension,
                                     std::string& why) {
    std::string path;
    try {
        path = controls.Dir1.entry(controls.Dir1.listIndex());
    } catch (const ControlError& error) {
        why = error.what();
        return std::nullopt;
    }
    const std::string name = platform::lastComponent(path);
    if (name.empty()) {
        why = "the root folder " + path + " has no name to launch as a ROM folder";
        return std::nullopt;
    }
    Rom rom{FolderRomEntry(name, extension), path, {}};
    if (rom.chosen.romName.empty()) {
        why = "the folder name \"" + name + "\" is only blanks";
        return std::nullopt;
    }
    const std::vector<std::string> chain = platform::folderChain(path);
    if (chain.size() >= 2) {
        try {
            rom.listing = RomFolderListing(chain[chain.size() - 2], extension);
        } catch (const platform::PlatformError&) {
            // an unreadable parent leaves the folder to be numbered on its own
        }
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

// The launcher in the home folder, else the one installed beside this program.
std::string findLauncher(const std::string& home, std::string& why) {
    const std::string name = platform::launcherFileName();
    if (const auto real = platform::findNameNoCase(home, name)) {
        const std::string path = platform::joinPath(home, *real);
        if (platform::isFile(path))
            return path;
    }
    const std::string beside = platform::joinPath(platform::programFolder(), name);
    if (platform::isFile(beside))
        return beside;
    why = "no launcher program: neither " + platform::joinPath(home, name) + " nor " + beside +
          " exists";
    return {};
}

} // namespace

std::string BuildOptionText(const EmulatorModel& model, const Controls& controls) {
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

LaunchResult Launch(const EmulatorModel& model, const std::string& emuDir,
                    const Controls& controls) {
    const std::string optionText = BuildOptionText(model, controls);
    const std::string fileName = controls.File1.fileName();
    const std::string extension = RomExtension(fileName);

    std::vector<std::string> extensions;
    for (int i = 1; i <= model.extCount(); ++i)
        extensions.push_back(platform::toUpper(model.Extension[static_cast<std::size_t>(i)]));

    Rom rom;
    const std::string& romFolder = controls.File1.path();
    if (model.folderMode()) {
        std::string why;
        std::optional<Rom> folder = highlightedFolder(controls, extension, why);
        if (!folder)
            return failed(why);
        rom = std::move(*folder);
    } else {
        if (fileName.empty() || !accepts(model, extension))
            return {Outcome::NotAccepted, {}};
        rom.chosen = FileRomEntry(fileName);
        rom.path = platform::joinPath(romFolder, fileName);
        // counted over the folder as it is now, as the launcher will count
        try {
            rom.listing = RomFileListing(romFolder, extensions);
        } catch (const platform::PlatformError&) {
            for (const std::string& name : controls.File1.names())
                rom.listing.push_back(FileRomEntry(name));
        }
    }
    const std::string romName = ShortRomName(rom.chosen, rom.listing);
    // Folder names lose their blanks and are not numbered unless shortened, so two folders can
    // share a name: the launcher must find the chosen one by it.
    if (model.folderMode()) {
        const std::optional<FoundRom> found = LookUpRom(romName, romFolder, true, extensions);
        if (!found || found->path != rom.path)
            return failed("the launcher would not find the folder " + rom.path + " by the name " +
                          romName + (found ? " (it would take " + found->path + ")" : "") +
                          "; rename the folder or open the folder that holds it");
    }

    const std::string home = controls.File2.path();
    std::vector<std::string> lines;
    using textfiles::LineWriter;
    lines.push_back(LineWriter::valueForm(model.CommandMode));
    lines.push_back(home);
    lines.push_back(controls.Text3.text());
    lines.push_back(platform::toUpper(model.EmuCommand));
    lines.push_back(emuDir);
    lines.push_back(romName);
    lines.push_back(controls.File1.path());
    lines.push_back(optionText);
    lines.push_back(LineWriter::valueForm(model.ExtCount));
    lines.insert(lines.end(), extensions.begin(), extensions.end());
    lines.push_back("nil");
    // A line break inside a value would shift every later line of the file.
    for (const std::string& line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos)
            return failed("\"" + line + "\" holds a line break, which " +
                          std::string(CommandFileName) + " cannot carry");
    }

    std::string why;
    const std::string launcher = findLauncher(home, why);
    if (launcher.empty())
        return failed(why);
    if (!platform::isExecutableFile(launcher))
        return failed("the launcher " + launcher + " is not an executable program");

    const std::string commandFile = platform::joinPath(
        home,
        platform::findNameNoCase(home, CommandFileName).value_or(std::string(CommandFileName)));
    try {
        textfiles::LineWriter writer(commandFile);
        for (const std::string& line : lines)
            writer.writeText(line);
        writer.close();
    } catch (const textfiles::FileError& error) {
        return failed(error.what());
    }

    why = platform::startDetached(launcher, home);
    if (!why.empty())
        return failed(why);
    return {Outcome::Started, {}};
}

} // namespace pelox::launch
