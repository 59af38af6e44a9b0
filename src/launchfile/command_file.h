#pragma once

#include "textfiles/number.h"

#include <string>
#include <string_view>
#include <vector>

namespace pelox::launchfile {

// The launch command file in the home folder: written by the launch, read by the launcher.
inline constexpr std::string_view CommandFileName = "pelox.cmd";

// What pelox.cmd holds, line by line. The extension count of line 9 is the number of
// extensions, so the two cannot disagree.
struct CommandFile {
    textfiles::Number commandMode;       // 1: 0 to 2 a ROM file, 3 and above a ROM folder
    std::string homeFolder;              // 2
    std::string tempFolder;              // 3
    std::string emuCommand;              // 4
    std::string emuFolder;               // 5
    std::string romName;                 // 6, shortened where the front end shortened it
    std::string romFolder;               // 7
    std::string optionText;              // 8
    std::vector<std::string> extensions; // 10 .. before "nil"

    bool folderMode() const { return commandMode.get() > 2; }
    bool operator==(const CommandFile&) const = default;

    // The file's bytes, every line ended by CR LF. Throws LaunchFileError for a value holding a
    // line break, which would shift every later line.
    std::string text() const;
    // Puts text() in place of the file at path. Throws LaunchFileError.
    void write(const std::string& path) const;

    // Lines whole, ended by CR LF, LF or CR. Throws LaunchFileError for a file that is empty, short
    // or garbled, saying which line is wrong.
    static CommandFile parse(std::string_view content);
    // Throws LaunchFileError, naming the path, when the file cannot be read or parsed.
    static CommandFile read(const std::string& path);
};

} // namespace pelox::launchfile
