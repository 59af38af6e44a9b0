#pragma once

#include "launchfile/command_file.h"
#include "launchfile/rom_lookup.h"

#include <string>

namespace pelox::vaskit {

using launchfile::CommandFile;

// The emulator program: the command in the emulator folder without regard to case, else on
// PATH, lower case first. Throws Failure when neither holds it, naming the package to install
// where a model of homeFolder names one for the command.
std::string findEmulator(const std::string& command, const std::string& emuFolder,
                         const std::string& homeFolder);

using launchfile::FoundRom;

// The ROM pelox.cmd names in romFolder (an absolute folder): the exact name, else without
// regard to case, else the entry whose name the front end shortened to it. In folder mode a
// sub-folder of romFolder or romFolder itself. Throws Failure when there is none.
FoundRom findRom(const CommandFile& file, const std::string& romFolder);

} // namespace pelox::vaskit
