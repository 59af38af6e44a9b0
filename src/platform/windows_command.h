#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How Windows finds a program and is asked to start it. Pure rules, built and tested on every
// system; process_win.cpp applies them.
namespace pelox::platform {

// The extensions a process can be started from, in the order Windows tries them by default.
inline constexpr std::string_view StartableExtensions[] = {".COM", ".EXE", ".BAT", ".CMD"};

// The names a program written as command is looked for by, in order: command itself when it
// ends in a startable extension; else command with each startable extension PATHEXT lists, in
// its order, without regard to case (.VBS, .JS and the like passed over), or with all four when
// PATHEXT is unset or empty.
std::vector<std::string> windowsProgramNames(std::string_view command,
                                             std::optional<std::string_view> pathext);

bool isWindowsAbsolutePath(std::string_view path);

// How many UTF-16 units the UTF-8 text takes, as Windows counts a name's length.
std::size_t windowsLength(std::string_view text);

// The longest working folder Windows starts a program in: MAX_PATH (260) less the NUL and the
// backslash it closes a current folder with.
inline constexpr std::size_t MaxWorkingFolder = 258;
// The longest path of a batch file that cmd.exe runs: it looks for it with MAX_PATH at most.
inline constexpr std::size_t MaxBatchPath = 259;

// What CreateProcess is given to run program with arguments.
struct WindowsStart {
    std::string application; // the program started: program, or cmd.exe for a batch file
    std::string commandLine; // what it parses into its arguments
    std::string refused;     // why it cannot be started safely; empty when it can
};

// A .bat or .cmd runs through systemFolder's cmd.exe, with the batch file and every argument
// quoted so that cmd.exe sees no character of theirs as its own; what cmd.exe would change or
// cut whatever the quoting (a %, a line break, a quote in the path, a path longer than
// MaxBatchPath) is refused. Any other
// program gets the C runtime's quoting, which its own parsing undoes.
WindowsStart windowsStart(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& systemFolder);

} // namespace pelox::platform
