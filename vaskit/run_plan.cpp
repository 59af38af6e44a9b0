#include "vaskit/run_plan.h"

#include "platform/folders.h"
#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/process.h"
#include "platform/texts.h"
#include "vaskit/arguments.h"
#include "vaskit/failure.h"
#include "vaskit/resolve.h"

#include <new>

namespace pelox::vaskit {
namespace {

// Far beyond any real option, well within what the system passes to a program.
constexpr std::size_t MaxArgumentSize = 128 * 1024;

std::string absoluteFrom(const std::string& base, std::string path) {
    if (!platform::isAbsolutePath(path))
        path = path.empty() ? base : platform::joinPath(base, path);
    // "/roms/" names the folder "roms", not an empty name below it
    while (path.size() > 1 && path.back() == platform::PathSeparator &&
           !(path.size() == 3 && path[1] == ':'))
        path.pop_back();
    return path;
}

// A program needs its run folder while it runs (DOSBox reads a batch file line by line): the
// launcher removes it when the emulator ends. One a killed launcher left is removed after a
// week, far longer than any session.
constexpr long RunFolderAge = 7 * 24 * 60 * 60;

// "RUN." and the ROM's extension in capitals: a DOS name, whatever the ROM's own name is.
std::string runNameOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return "RUN";
    return "RUN." + platform::toUpper(name.substr(dot + 1));
}

// The ROM's file name without its extension, as arcade emulators take set names.
std::string withoutExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

RunFolderRemoval::~RunFolderRemoval() {
    if (!in_ || folder_.empty())
        return;
    try {
        in_->removeLinkFolder(folder_);
    } catch (const std::bad_alloc&) { // left for the age rule
    }
}

std::string absoluteFolder(const CommandFile& file, const std::string& path,
                           const std::string& currentFolder) {
    return absoluteFrom(absoluteFrom(currentFolder, file.homeFolder), path);
}

RunPlan planRun(const CommandFile& file, const std::string& currentFolder,
                const platform::PrivateFolder* tempFolder) {
    const std::string emuFolder = absoluteFolder(file, file.emuFolder, currentFolder);
    const std::string romFolder = absoluteFolder(file, file.romFolder, currentFolder);

    RunPlan plan;
    plan.program =
        absoluteFrom(currentFolder, findEmulator(file.emuCommand, emuFolder,
                                                 absoluteFolder(file, "", currentFolder)));
    const FoundRom rom = findRom(file, romFolder);
    plan.arguments = splitOptionText(file.optionText);
    const std::string runName = runNameOf(rom.name);
    const auto runDir = [&] {
        if (file.folderMode())
            throw Failure("%RUNDIR% stands for a ROM file, and this emulator takes a folder");
        if (!tempFolder)
            throw Failure("%RUNDIR% needs the temporary folder, and there is none");
        try {
            plan.runFolder =
                tempFolder->makeLinkFolder("pelox-run-", runName, rom.path, RunFolderAge);
            return plan.runFolder;
        } catch (const platform::PlatformError& error) {
            throw Failure(error.what()); // the system's reason, as the launcher's own
        }
    };
    RunFolderRemoval unplanned(tempFolder, plan.runFolder);
    const bool placed =
        fillPlaceholders(plan.arguments, {rom.path, file.romName, romFolder, runName, runDir});

    // An emulator found on PATH may have no emulator folder to start in: its own then.
    std::string emuWorkingFolder = emuFolder;
    if (!platform::isFolder(emuWorkingFolder)) {
        emuWorkingFolder = absoluteFrom(currentFolder, platform::folderOf(plan.program));
    }

    switch (file.commandMode.get()) {
    case 0:
        if (!placed)
            plan.arguments.push_back(rom.path);
        plan.workingFolder = emuWorkingFolder;
        break;
    case 1:
        // a name such as "-opt.gb" would be taken for an option: the same file by a path
        if (!placed)
            plan.arguments.push_back(rom.name.starts_with('-')
                                         ? std::string(".") + platform::PathSeparator + rom.name
                                         : rom.name);
        plan.workingFolder = romFolder;
        break;
    case 2:
        if (!placed) {
            const std::string set = withoutExtension(rom.name);
            if (set.starts_with('-'))
                throw Failure("the set name " + set +
                              " starts with \"-\": the emulator would take it as an option");
            plan.arguments.push_back(set);
        }
        plan.workingFolder = romFolder;
        break;
    default: // folder mode: the ROM is the folder found
        if (!placed)
            plan.arguments.push_back(rom.path);
        plan.workingFolder = emuWorkingFolder;
        break;
    }
    for (const std::string& argument : plan.arguments) {
        if (argument.size() > MaxArgumentSize)
            throw Failure("an argument of " + std::to_string(argument.size()) +
                          " bytes is longer than the limit of 128 KiB");
    }
    unplanned.keep();
    return plan;
}

} // namespace pelox::vaskit
