#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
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

// How a program that runWatched ran ended.
struct ProgramEnd {
    bool bySignal = false; // ended by a signal (POSIX), not by its own exit
    int number = 0;        // its exit status, or the number of the signal
    bool asked = false;    // a signal to end, sent to this process, was passed on to it
    std::chrono::milliseconds ran{0};

    // as a shell gives it: the exit status, or 128 + the signal
    int status() const { return bySignal ? 128 + number : number; }
};

enum class OutputStream { Output, Error };

// What runWatched tells its caller while the program runs; any of them may be left empty.
struct RunWatch {
    std::function<void()> started; // the program runs: it could be started
    // bytes the program wrote, once they have been passed through
    std::function<void(OutputStream, std::string_view)> output;
    std::chrono::milliseconds checkAfter{0};
    std::function<void()> stillRunning; // once, when the program still runs at checkAfter
    // the program has ended, and everything it wrote has been through output
    std::function<void(const ProgramEnd&)> ended;
    // once the program's output has ended: what this process adds to its own standard error
    // after it, passed on the same way, never waited for (empty: nothing)
    std::function<std::string()> lastWords;
    // at the very end, for each of this process's own outputs that did not take everything:
    // how many bytes were dropped
    std::function<void(OutputStream, std::size_t)> dropped;
};

// Runs program with arguments in workingFolder, the extra environment variables set, as a child
// of this process, and stays with it: its standard output and standard error pass through to
// this process's own as they come; TERM, INT and HUP sent to this process reach it. Returns
// once the program has ended and its output has too (a program it left behind may hold that
// open longer). Throws PlatformError, before anything ran, when it cannot be run.
ProgramEnd runWatched(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingFolder,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      const RunWatch& watch);

// Runs program with arguments, no shell, sharing the standard streams, and waits for it to end.
// Returns its exit status (128 + the signal that ended it). Throws PlatformError when it cannot
// be started.
int runAndWait(const std::string& program, const std::vector<std::string>& arguments);

} // namespace pelox::platform
