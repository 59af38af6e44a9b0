#pragma once

#include "launchfile/first_names.h"
#include "platform/names.h"

#include <optional>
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

// The name of one chosen entry counted in a single pass over a listing, in any order, keeping
// none of it: how many entries before it in name order share its head and extension, and which
// numbers are already names of entries. Gives what shortRomName gives over the same entries.
class ShortNameCount {
public:
    // In folder mode (folders) each listed name is a folder's, with the chosen's extension.
    ShortNameCount(RomEntry chosen, bool folders);

    bool keepsItsName() const { return !head_; } // then nothing need be added
    // Whether a listed name can count at all, a test that costs less than add: a file must end
    // in the chosen's extension, to share it or to hold a number with it.
    bool concerns(std::string_view listedName) const {
        return folders_ || platform::endsWithNoCase(listedName, chosen_.extension);
    }
    void add(std::string_view listedName); // the chosen entry may come too, or never
    void add(const RomEntry& entry);
    std::string name() const;

private:
    // head is empty for an entry that keeps its name
    void add(std::string_view name, std::string_view romName, std::string_view head,
             std::string_view extension);
    void noteTaken(std::string_view name);

    RomEntry chosen_;
    bool folders_;
    std::optional<std::string> head_;
    int before_ = 0;
    std::vector<int> taken_; // numbers that entries already go by
    std::string withoutBlanks_;
};

// The entry the front end gave shortName, found in a single pass over a listing, in any order:
// of the entries that could have been numbered so, only as many as the number are kept.
// Finds what a search of shortRomNames over the same entries finds, the exact spelling first.
class ShortNameSearch {
public:
    // In folder mode (folders) the listed names are folders', with shortName's extension.
    ShortNameSearch(std::string_view shortName, bool folders);

    // Whether a listed name can bear on what is found: one that cannot changes nothing when
    // added, and a caller with many names tests this first, as it costs less than add. In file
    // mode only a name ending in the short name's extension can (or in the short name itself,
    // which has none).
    bool concerns(std::string_view listedName) const {
        return platform::endsWithNoCase(listedName, tail_);
    }
    void add(std::string_view listedName);
    std::optional<std::string> found(); // the listed name; once, after the last add

private:
    // One way to read shortName as a head, "~", a number, "." and an extension.
    struct Reading {
        std::size_t headSize;
        int number;
        std::size_t extensionAt;     // in shortName_
        FirstNames first;            // the first names in name order, as many as the number
        std::vector<int> takenBelow; // numbers under number that entries already go by
        bool numberTaken = false;
    };
    void noteTaken(std::string_view name);

    std::string shortName_;
    bool folders_;
    std::string folderExtension_;
    std::vector<Reading> readings_;
    std::string tail_; // what every name that concerns it ends in, without regard to case
    // an entry that keeps its ROM name, which is shortName: with the exact spelling, and without
    // regard to case, the first in name order of each
    std::optional<std::string> keptExact_, keptNoCase_;
    std::string withoutBlanks_;
};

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
