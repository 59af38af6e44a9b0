#include "launchfile/first_names.h"
#include "launchfile/launchfile_error.h"
#include "launchfile/rom_listing.h"
#include "launchfile/rom_lookup.h"
#include "launchfile/short_name.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace pelox::test {
namespace {

using launchfile::fileRomEntry;
using launchfile::folderRomEntry;
using launchfile::RomEntry;
using launchfile::romExtension;
using launchfile::shortRomName;
using launchfile::shortRomNames;

TEST(ShortName, TakesTheExtensionFromTheLastThreeCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"GAME.ZIP", "ZIP"},
        {"GAME.GB", "GB"},
        {"AB.C", "C"},
        {"game.bin", "bin"},
        {"README", "DME"},
        {"", ""},
        {"A.", ""},
        {".GB", "GB"},
        {"x.é", "é"},
        {"spiel.äöü", "äöü"},
        {"ab", "ab"},
        // an overlong form or a surrogate is no UTF-8: the name counts byte by byte
        {"ab\xE0\x80\xAF", "\xE0\x80\xAF"},
        {"ab\xED\xA0\x80", "\xED\xA0\x80"},
    };
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(romExtension(name), extension) << name;
}

TEST(ShortName, ShortensLongNamesOnly) {
    struct Case {
        RomEntry entry;
        std::string shortName;
    };
    const std::vector<Case> cases = {
        {fileRomEntry("Great Adventure.rom"), "GreatA~1.rom"},
        {fileRomEntry("LONGNAMEGAME.GB"), "LONGNA~1.GB"},
        {fileRomEntry("SHORT.GB"), "SHORT.GB"},
        {fileRomEntry("ABCDEFGH.ROM"), "ABCDEFGH.ROM"}, // a head of exactly 8 stays
        {fileRomEntry("ABCDEFGHI.ROM"), "ABCDEF~1.ROM"},
        {fileRomEntry("ab"), "ab"}, // shorter than the 4 characters cut off
        {fileRomEntry("Äpfel und Birnen.rom"), "Äpfelu~1.rom"}, // never half a character
        // no UTF-8 with an overlong form or a surrogate in it: counted and cut byte by byte
        {fileRomEntry("\xE0\x80\xAF-ABCDE.ROM"), "\xE0\x80\xAF-AB~1.ROM"},
        {fileRomEntry("ABCD\xED\xA0\x80XYZ.ROM"), "ABCD\xED\xA0~1.ROM"},
        {folderRomEntry("BIG FOLDER NAME", ""), "BIGFOL~1."},
        {folderRomEntry("MY GAME", ""), "MYGAME"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortRomName(c.entry, {}), c.shortName) << c.entry.name;
}

TEST(ShortName, NumbersCollidingNamesInNameOrder) {
    const std::vector<RomEntry> listing = {
        fileRomEntry("Great Adventure.rom"),
        fileRomEntry("Great Adventures.rom"),
        fileRomEntry("great adventure II.rom"),
        fileRomEntry("GreatA~3.rom"),
        fileRomEntry("Great Adventure.bin"),
        fileRomEntry("GREATAXXXXXX.ROM"),
        fileRomEntry("SHORT.GB"),
    };
    // " " sorts before "." before "s"; a number some entry already goes by is skipped, and
    // the comparison ignores case
    EXPECT_EQ(
        shortRomNames(listing),
        (std::vector<std::string>{"GreatA~2.rom", "GreatA~4.rom", "greata~1.rom", "GreatA~3.rom",
                                  "GreatA~1.bin", "GREATA~5.ROM", "SHORT.GB"}));
    // one chosen entry gets the same name as in the whole listing, listed or not
    EXPECT_EQ(shortRomName(listing[1], listing), "GreatA~4.rom");
    EXPECT_EQ(shortRomName(fileRomEntry("Great Adventure 0.rom"), listing), "GreatA~1.rom");

    const std::vector<RomEntry> folders = {folderRomEntry("BIG FOLDER NAME 2", ""),
                                           folderRomEntry("BIG FOLDER NAME", ""),
                                           folderRomEntry("MY GAME", "")};
    EXPECT_EQ(shortRomNames(folders),
              (std::vector<std::string>{"BIGFOL~2.", "BIGFOL~1.", "MYGAME"}));
    EXPECT_EQ(launchfile::shortNameExtension("BIGFOL~12.rom"), "rom");
    EXPECT_EQ(launchfile::shortNameExtension("BIGFOL~1."), "");
    EXPECT_EQ(launchfile::shortNameExtension("MYGAME"), "");
}

// Names made to collide: heads sharing their first characters in mixed case, blanks where the
// 6th character falls, names already in the numbered form, bytes that are no UTF-8, and files
// the extensions leave out.
std::set<std::string> collidingNames(unsigned seed, bool folders, std::size_t count) {
    std::mt19937 random(seed);
#ifdef _WIN32
    const std::string notUtf8 = "日本"; // every name is UTF-8 there: another script stands in
#else
    const std::string notUtf8 = "\xC4pfel";
#endif
    const std::vector<std::string> starts = {"Great",  "GREAT",  "great", "Grea",  "GreatA",
                                             "Great ", "Gr eat", notUtf8, "Äpfel", "G"};
    const std::string tail = "aAb ~1.";
    const std::vector<std::string> ends = {".rom", ".ROM", ".bin", ".Rom", ".txt", ""};
    // names in the numbered form, some no number can give (a leading zero, a zero)
    std::set<std::string> names = {"GREATA~3.ROM",  "greata~1.rom",  "GreatA~2.Rom",
                                   "GREATA~1.",     "GreatA~10.rom", "Great Adventure.rom",
                                   "GreatA~04.rom", "GreatA~0.rom"};
    while (names.size() < count) {
        std::string name = starts[random() % starts.size()];
        for (unsigned n = random() % 10; n > 0; --n)
            name += tail[random() % tail.size()];
        name += folders ? "" : ends[random() % ends.size()];
        if (name.back() != ' ' && name.find('.') != 0)
            names.insert(name);
    }
    return names;
}

TEST(ShortName, TheEntriesSharingTheFirstCharactersNumberAsTheWholeFolder) {
    const std::vector<std::string> extensions = {"ROM", "BIN"};
    for (const unsigned seed : {1U, 2U}) {
        SCOPED_TRACE(seed);
        TempFolder files;
        for (const std::string& name : collidingNames(seed, false, 150))
            files.write(name, "");
        files.makeFolder("GreatA~4.rom"); // a folder is no file
        const std::vector<RomEntry> whole = launchfile::romFileListing(files.path(), extensions);
        const std::vector<std::string> names = shortRomNames(whole);
        std::vector<RomEntry> chosen = whole;
        chosen.push_back(fileRomEntry("Great Adventure 0.rom")); // not in the folder
        chosen.push_back(fileRomEntry("GREATA~5.ROM"));
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const RomEntry& entry = chosen[i];
            const std::string expected = i < whole.size() ? names[i] : shortRomName(entry, whole);
            const std::vector<RomEntry> cut = launchfile::romFileListing(
                files.path(), extensions, launchfile::numberingPrefix(entry.romName));
            EXPECT_EQ(shortRomName(entry, cut), expected) << entry.name;
            EXPECT_EQ(launchfile::shortFileName(files.path(), extensions, entry), expected)
                << entry.name;
            if (launchfile::keepsItsName(entry)) {
                EXPECT_EQ(shortRomName(entry, {}), expected) << entry.name;
            }
        }

        TempFolder folders;
        for (const std::string& name : collidingNames(seed, true, 150))
            folders.makeFolder(name);
        folders.write("GREATA~2.", ""); // a file is no folder
        const std::vector<RomEntry> wholeFolders =
            launchfile::romFolderListing(folders.path(), "rom");
        const std::vector<std::string> folderNames = shortRomNames(wholeFolders);
        for (std::size_t i = 0; i < wholeFolders.size(); ++i) {
            const RomEntry& entry = wholeFolders[i];
            const std::vector<RomEntry> cut = launchfile::romFolderListing(
                folders.path(), "rom", launchfile::numberingPrefix(entry.romName));
            EXPECT_EQ(shortRomName(entry, cut), folderNames[i]) << entry.name;
            EXPECT_EQ(launchfile::siblingShortName(folders / entry.name, entry), folderNames[i])
                << entry.name;
        }
    }
}

// The whole listing and its short names, by the extension folders are counted with.
using WholeNames =
    std::map<std::string, std::pair<std::vector<RomEntry>, std::vector<std::string>>>;

// The launcher's lookup against the rule over the whole folder: the exact name, else the
// name without regard to case, else the entry whose short name it is.
std::optional<std::string> wholeFolderLookup(const std::string& query, const std::string& folder,
                                             bool folderMode,
                                             const std::vector<std::string>& extensions,
                                             WholeNames& wholeNames) {
    const auto isRom = [&](const std::string& path) {
        return folderMode ? platform::isFolder(path) : platform::isFile(path);
    };
    if (isRom(platform::joinPath(folder, query)))
        return query;
    if (const auto real = platform::findNameNoCase(folder, query);
        real && isRom(platform::joinPath(folder, *real)))
        return real;
    const std::string extension = folderMode ? launchfile::shortNameExtension(query) : "";
    auto counted = wholeNames.find(extension);
    if (counted == wholeNames.end()) {
        const std::vector<RomEntry> listing = folderMode
                                                  ? launchfile::romFolderListing(folder, extension)
                                                  : launchfile::romFileListing(folder, extensions);
        counted = wholeNames.emplace(extension, std::pair(listing, shortRomNames(listing))).first;
    }
    const auto& [whole, names] = counted->second;
    for (const bool exact : {true, false}) {
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (exact ? names[i] == query : platform::equalsNoCase(names[i], query))
                return whole[i].name;
        }
    }
    return std::nullopt;
}

TEST(RomLookup, FindsWhatTheWholeFolderWouldName) {
    const std::vector<std::string> extensions = {"ROM", "BIN"};
    for (const bool folderMode : {false, true}) {
        SCOPED_TRACE(folderMode ? "folders" : "files");
        TempFolder roms;
        std::vector<std::string> queries = {
            "GREATA~99.ROM", "greata~2.rom", "nothing.rom",           "GREATA~1.", "Great",
            "GreatA~04.rom", "GreatA~0.rom", "GreatA~1234567890.rom", "GreatA~4",  "~1.rom"};
        for (const std::string& name : collidingNames(7, folderMode, 200)) {
            folderMode ? roms.makeFolder(name) : roms.write(name, "");
            queries.push_back(platform::toUpper(name));
        }
        const std::vector<RomEntry> whole =
            folderMode ? launchfile::romFolderListing(roms.path(), "rom")
                       : launchfile::romFileListing(roms.path(), extensions);
        for (const std::string& name : shortRomNames(whole)) {
            queries.push_back(name);
            queries.push_back(platform::toLower(name));
        }
        WholeNames wholeNames;
        for (const std::string& query : queries) {
            const auto found = launchfile::lookUpRom(query, roms.path(), folderMode, extensions);
            const auto expected =
                wholeFolderLookup(query, roms.path(), folderMode, extensions, wholeNames);
            EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, expected) << query;
            if (found) {
                EXPECT_EQ(found->path, platform::joinPath(roms.path(), found->name));
            }
        }
    }
}

// The bounded selection the lookup keeps: the place-th name in name order of all offered, for
// counts below, at and above how many there are.
TEST(FirstNames, TakesThePlaceInNameOrderOfAllOffered) {
    std::mt19937 random(5);
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) {
        std::string name = "Great";
        for (int n = static_cast<int>(random() % 20); n > 0; --n)
            name += "aB~1 9."[random() % 7];
        names.push_back(name);
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end(), platform::lessNoCase);
    for (const std::size_t count : {1, 7, 64, 499, 500, 900}) {
        for (const std::size_t place : {std::size_t{1}, count / 2 + 1, count}) {
            launchfile::FirstNames first(count, 5);
            for (const std::string& name : names)
                first.offer(name);
            const std::optional<std::string> taken = first.take(place);
            if (place <= names.size()) {
                EXPECT_EQ(taken, sorted[place - 1]) << count << " " << place;
            } else {
                EXPECT_EQ(taken, std::nullopt) << count << " " << place;
            }
        }
    }
}

TEST(RomListing, AFolderThatCannotBeReadFailsAsTheLaunchFilesOwn) {
    TempFolder root;
    const std::string gone = root / "gone";
    EXPECT_THROW(launchfile::romFileListing(gone, {"ROM"}), launchfile::LaunchFileError);
    EXPECT_THROW(launchfile::romFileListing(gone, {"ROM"}, "Great"), launchfile::LaunchFileError);
    EXPECT_THROW(launchfile::romFolderListing(gone, "rom"), launchfile::LaunchFileError);
    EXPECT_THROW(launchfile::romFolderListing(gone, "rom", "BIG"), launchfile::LaunchFileError);
    EXPECT_THROW(launchfile::shortFileName(gone, {"ROM"}, fileRomEntry("Great Adventure.rom")),
                 launchfile::LaunchFileError);
    // the ROM is looked for and a folder numbered as far as the disk lets them
    EXPECT_EQ(launchfile::lookUpRom("GreatA~1.rom", gone, false, {"ROM"}), std::nullopt);
    const RomEntry entry = folderRomEntry("BIG FOLDER NAME", "rom");
    EXPECT_EQ(launchfile::siblingShortName(platform::joinPath(gone, "BIG FOLDER NAME"), entry),
              "BIGFOL~1.rom");
}

TEST(RomListing, AFolderIsCountedAmongItsSiblings) {
    TempFolder root;
    root.makeFolder("BIG FOLDER NAME 2");
    root.makeFolder("BIG FOLDER NAME");
    root.makeFolder("BIGFOLDERS");
    root.makeFolder("MY GAME");
    root.makeFolder("BIGFOL~2.rom");     // a name already taken
    root.write("BIG FOLDER NAME 3", ""); // a file is no folder
    const std::map<std::string, std::string> expected = {{"BIG FOLDER NAME", "BIGFOL~1.rom"},
                                                         {"BIG FOLDER NAME 2", "BIGFOL~3.rom"},
                                                         {"BIGFOLDERS", "BIGFOLDERS"},
                                                         {"MY GAME", "MYGAME"},
                                                         {"BIG FOLDER NAME 4", "BIGFOL~4.rom"}};
    for (const auto& [name, shortName] : expected) {
        EXPECT_EQ(launchfile::siblingShortName(root / name, folderRomEntry(name, "rom")), shortName)
            << name;
    }
    // the root has no folder beside it
    EXPECT_EQ(launchfile::siblingShortName("/", folderRomEntry("BIG FOLDER NAME", "")),
              "BIGFOL~1.");
}

} // namespace
} // namespace pelox::test
