#pragma once

#include <optional>
#include <string>
#include <vector>

// How the launcher finds the ROM that pelox.cmd names. GO checks with the same lookup that the
// name it writes leads back to the ROM the user chose.
namespace pelox::launchfile {

struct FoundRom {
    std::string path; // full path of the file, or of the folder in folder mode
    std::string name; // its own name as found
};

// The ROM called romName in romFolder (an absolute folder): the exact name, else without regard
// to case, else the entry whose name the front end shortened to it; in folder mode a sub-folder
// of romFolder or romFolder itself. Nothing when there is none, a folder that cannot be read
// holding none.
std::optional<FoundRom> lookUpRom(const std::string& romName, const std::string& romFolder,
                                  bool folderMode, const std::vector<std::string>& extensions);

} // namespace pelox::launchfile
