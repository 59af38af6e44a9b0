#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelox::vaskit {

// What the front end wrote to pelox.cmd, line by line.
struct CommandFile {
    long long commandMode = 0;           // 0 to 2 a ROM file, 3 and above a ROM folder
    std::string homeFolder;              // 2
    std::string tempFolder;              // 3
    std::string emuCommand;              // 4
    std::string emuFolder;               // 5
    std::string romName;                 // 6, shortened where the front end shortened it
    std::string romFolder;               // 7
    std::string optionText;              // 8
    std::vector<std::string> extensions; // 10 .. before "nil"

    bool folderMode() const { return commandMode > 2; }
};

// Lines whole, ended by CR LF, LF or CR. Throws Failure for a file that is empty, short or
// garbled, saying which line is wrong.
CommandFile parseCommandFile(std::string_view content);

// Throws Failure when the file cannot be read or parsed.
CommandFile readCommandFile(const std::string& path);

} // namespace pelox::vaskit
