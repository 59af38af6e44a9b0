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

// The name GO hands on for chosen, a file of folder, counted over the files with these
// extensions as they are now: one scan that keeps none of them. Throws LaunchFileError when the
// folder cannot be read.
std::string shortFileName(const std::string& folder, const std::vector<std::string>& extensions,
                          const RomEntry& chosen);

// The name of folder's own entry (folderRomEntry of its name) counted among the folders beside
// it, itself one of them, in one scan of the folder above: numbered on its own when folder is a
// root or the folder above cannot be read.
std::string siblingShortName(const std::string& folder, const RomEntry& entry);

} // namespace pelox::launchfile
