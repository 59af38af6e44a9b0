#pragma once

#include <optional>
#include <string>
#include <vector>

// The command line of pelox, read before any window is made, so it works without a display.
namespace pelox::start {

struct CommandLine {
    enum class Mode { Window, Help, Version, Check };
    Mode mode = Mode::Window;
    std::optional<std::string> home; // --home DIR: the folder to start in
    std::vector<std::string> files;  // --check FILE...
};

// The arguments after the program's name, GNU style: "--home DIR" or "--home=DIR", a long option
// shortened as long as it stays unambiguous, "--" before arguments that are no options. --help
// and --version answer at once. Throws UsageError for an unknown option, a missing or unwanted
// value, or an argument that is no option where none is taken.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();   // the lines that follow a usage error
std::string helpText();    // --help
std::string versionText(); // --version

} // namespace pelox::start
