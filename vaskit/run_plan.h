#pragma once

#include "launchfile/command_file.h"
#include "platform/private_files.h"

#include <string>
#include <vector>

namespace pelox::vaskit {

using launchfile::CommandFile;

// What the launcher runs, and where.
struct RunPlan {
    std::string program; // absolute
    std::vector<std::string> arguments;
    std::string workingFolder;
};

// A folder of pelox.cmd as an absolute path: relative ones are taken from the home folder (line
// 2), as the front end working there meant them; a relative home from currentFolder.
std::string absoluteFolder(const CommandFile& file, const std::string& path,
                           const std::string& currentFolder);

// Resolves the emulator and the ROM, splits and fills the options and adds the ROM by command
// mode. Throws Failure when any of it cannot be done.
// %RUNDIR% makes its folder inside tempFolder, the user's own temporary folder (none: refused).
RunPlan planRun(const CommandFile& file, const std::string& currentFolder,
                const platform::PrivateFolder* tempFolder = nullptr);

} // namespace pelox::vaskit
