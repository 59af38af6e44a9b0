#pragma once

#include <string>
#include <string_view>
#include <vector>

// The ROM name the launch hands to the launcher, and how the launcher finds the ROM again from
// it. One rule for both sides: the launcher recomputes the names over the same listing.
namespace pelox::launchfile {

// One entry of a ROM listing: a file of the ROM folder, or in folder mode a sub-folder.
struct RomEntry {
    std::string name;      // as listed
    std::string romName;   // the file name, or the folder name without its spaces
    std::string extension; // what the launch takes as the extension
};

// The last three characters, without a leading "."; "?.x" loses its first two: GAME.ZIP -> ZIP,
// GAME.GB -> GB, AB.C -> C. Characters are whole UTF-8 sequences where the name is well-formed
// UTF-8, bytes otherwise.
std::string romExtension(std::string_view fileName);

RomEntry fileRomEntry(std::string_view fileName);
// In folder mode the extension is the file list's, the same for every folder.
RomEntry folderRomEntry(std::string_view folderName, std::string_view extension);

// The names handed on for every entry, in the order of listing. A name whose head (all but its
// last four characters) is longer than 8 becomes its first 6 characters (a blank 6th taking the
// 7th), "~N", "." and the extension; entries sharing head and extension (without regard to case)
// are numbered 1, 2, ... in name order, skipping any number whose name an entry already has.
std::vector<std::string> shortRomNames(const std::vector<RomEntry>& listing);

// The name for chosen, counted among listing (which may or may not hold it).
std::string shortRomName(const RomEntry& chosen, const std::vector<RomEntry>& listing);

// The extension a shortened name carries after its "~N."; empty for a name of any other form.
std::string shortNameExtension(std::string_view romName);

// Whether the entry goes by its ROM name whatever else the listing holds.
bool keepsItsName(const RomEntry& entry);

// What every ROM name that can bear on the name of a ROM called romName begins with, without
// regard to case: entries numbered together share their first five characters, and a number is
// skipped only for a name that begins with the head. A whole prefix of bytes, at most five.
std::string numberingPrefix(std::string_view romName);

// Whether the ROM name of a listed name begins with prefix without regard to case; in folder
// mode (withoutBlanks) the name's blanks are passed over as the ROM name drops them.
bool beginsWithPrefix(std::string_view listedName, std::string_view prefix, bool withoutBlanks);

} // namespace pelox::launchfile
