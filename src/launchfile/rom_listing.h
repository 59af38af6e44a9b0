#pragma once

#include "launchfile/short_name.h"

#include <string>
#include <string_view>
#include <vector>

// The listings the short names are counted over, read from the folder as it is now.
namespace pelox::launchfile {

// The files of folder with these extensions, or its sub-folders, in name order. Throw
// LaunchFileError when the folder cannot be read.
std::vector<RomEntry> romFileListing(const std::string& folder,
                                     const std::vector<std::string>& extensions);
std::vector<RomEntry> romFolderListing(const std::string& folder, std::string_view extension);

// The same listings cut to the entries whose ROM name begins with prefix (numberingPrefix):
// numbered alone they get the names they get in the whole listing. Names are tested before
// anything is copied, so a large folder costs one scan.
std::vector<RomEntry> romFileListing(const std::string& folder,
                                     const std::vector<std::string>& extensions,
                                     std::string_view prefix);
std::vector<RomEntry> romFolderListing(const std::string& folder, std::string_view extension,
                                       std::string_view prefix);

// The folders beside folder (itself among them) that can bear on the short name of its entry,
// folderRomEntry of its own name: none when that entry keeps its name or folder is a root, and
// none when the folder above cannot be read, so the folder is numbered on its own.
std::vector<RomEntry> siblingFolderListing(const std::string& folder, const RomEntry& entry);

} // namespace pelox::launchfile
