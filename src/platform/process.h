#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pelox::platform {

bool isExecutableFile(const std::string& path);

// The folder that holds the running program.
std::string programFolder();

// A program name looked up in the folders of PATH; empty when none holds it.
std::string findOnPath(const std::string& name);

// Starts program with no arguments and no shell, in workingFolder, without waiting for it.
// Returns an empty text on success, else why it could not be started.
std::string startDetached(const std::string& program, const std::string& workingFolder);

// Runs program with arguments in workingFolder and the extra environment variables, in place of
// the running process where the platform can (so the exit status is the program's). Returns only
// when it could not be run, with the reason.
std::string runInPlace(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder,
                       const std::vector<std::pair<std::string, std::string>>& environment);

} // namespace pelox::platform
