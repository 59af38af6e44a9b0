#pragma once

#include "textfiles/number.h"

#include <optional>
#include <string>

namespace pelox::textfiles {

inline constexpr const char* HomeFileName = "pelox.ini";
// a folder of this name below the starting folder is the home
inline constexpr const char* MineFolderName = "mine";
inline constexpr const char* HomeFileHeader = "***** Pelox Configuration *****";
inline constexpr const char* HomeDirLabel = "homedir= ";

// The header, "homedir= " and the home folder, and the index of the current emulator (an empty
// line while it is empty). Returns the bytes written.
std::string writeHomeFile(const std::string& path, const std::string& homeFolder,
                          const Number& index);

// The fields start-up reads; a field that could not be read stays unset.
struct HomeFileFields {
    std::optional<std::string> homeLine; // line 2 as it stands, "homedir= " included
    std::optional<Number> index;
};

// Throws FileError when the file cannot be opened.
HomeFileFields readHomeFile(const std::string& path);
HomeFileFields readHomeText(std::string content);

// The folder named by line 2: the line without its first nine characters, whatever they are, or
// the whole line when it is shorter than that.
std::string homeFolderOf(const std::string& homeLine);

} // namespace pelox::textfiles
