#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pelox::platform {

bool isExecutableFile(const std::string& path);
bool isAbsolutePath(const std::string& path);

// The folder that holds the running program.
std::string programFolder();

// The names a program written as command is looked for by, in order: on Windows, a command
// without an extension a process starts from takes those PATHEXT lists (windows_command.h);
// elsewhere command alone.
std::vector<std::string> programNames(const std::string& command);

// The first of names in the first absolute folder of PATH that holds one, folder by folder;
// empty when none does.
std::string findOnPath(const std::vector<std::string>& names);

// Where the system's packages put programs that not every user's PATH holds (root's does not).
std::vector<std::string> packagedProgramFolders();

// Starts program with no arguments and no shell, in workingFolder, without waiting for it. The
// program gets the write end of a report channel (see report_channel.h); the read end is
// returned, or -1 where the platform has none. Throws PlatformError when it cannot be started.
int startDetached(const std::string& program, const std::string& workingFolder);

// Runs program with arguments in workingFolder and the extra environment variables, in place of
// the running process where the platform can (so the exit status is the program's). started()
// runs once the program really has taken over, never when it could not. Returns only by
// throwing PlatformError with the reason it could not be run.
void runInPlace(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& workingFolder,
                const std::vector<std::pair<std::string, std::string>>& environment,
                const std::function<void()>& started);

// Runs program with arguments, no shell, sharing the standard streams, and waits for it to end.
// Returns its exit status (128 + the signal that ended it). Throws PlatformError when it cannot
// be started.
int runAndWait(const std::string& program, const std::vector<std::string>& arguments);

} // namespace pelox::platform
