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

// The extension is whatever follows a dot within the last three characters, or all three when
// there is no dot among them: README gives DME, GAME.GB gives GB. Characters are counted, not
// bytes, so the six bytes of äöü are still three.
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

// With an empty listing nothing competes for a number, so a shortened name gets 1. Blanks go
// first, then the head is measured without the last 4 characters: ABCDEFGHI.ROM leaves nine, over
// the limit of 8, so six stay and ~1 follows.
TEST(ShortName, ShortensLongNamesOnly) {
    struct Case {
        RomEntry entry;
        std::string shortName;
    };
    // A shortened folder keeps the dot even when its extension is empty (BIGFOL~1.), while one
    // that fits gets neither number nor dot (MYGAME).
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
    // An entry that is not listed is ranked as if it were: "0" sorts before "II", so it gets 1,
    // although the listing by itself gives that number to the II entry.
    EXPECT_EQ(shortRomName(fileRomEntry("Great Adventure 0.rom"), listing), "GreatA~1.rom");

    // The shorter name sorts first and gets 1, though it stands second in the listing.
    const std::vector<RomEntry> folders = {folderRomEntry("BIG FOLDER NAME 2", ""),
                                           folderRomEntry("BIG FOLDER NAME", ""),
                                           folderRomEntry("MY GAME", "")};
    EXPECT_EQ(shortRomNames(folders),
              (std::vector<std::string>{"BIGFOL~2.", "BIGFOL~1.", "MYGAME"}));
    // Numbers may have more than one digit; the extension is what follows the dot, and a name
    // without a dot has none.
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

// Reading only the entries that share the numbering prefix must give the same number as reading
// all of them. If the prefix were too narrow, a competing or already taken name would be missed
// and the number would come out too low.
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
        // The two entries added at the end have no place in names, so the index tells the cases
        // apart: below whole.size() the batch result is expected, above it the single-name call
        // against the whole listing.
        std::vector<RomEntry> chosen = whole;
        chosen.push_back(fileRomEntry("Great Adventure 0.rom")); // not in the folder
        chosen.push_back(fileRomEntry("GREATA~5.ROM"));
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const RomEntry& entry = chosen[i];
            const std::string expected = i < whole.size() ? names[i] : shortRomName(entry, whole);
            const std::vector<RomEntry> cut = launchfile::romFileListing(
                files.path(), extensions, launchfile::numberingPrefix(entry.romName));
            EXPECT_EQ(shortRomName(entry, cut), expected) << entry.name;
            // The same answer is wanted when the function reads the folder itself instead of being
            // handed a listing.
            EXPECT_EQ(launchfile::shortFileName(files.path(), extensions, entry), expected)
                << entry.name;
            // An entry that keeps its name needs no listing at all, so an empty one must give the
            // same result. This is what lets a caller skip reading the folder.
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
            // Here only the path of the folder itself is passed; the entries it is numbered among
            // are those of its parent.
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
    // A name counts only when it is of the kind asked for, so a folder called like the query does
    // not satisfy a search for files.
    const auto isRom = [&](const std::string& path) {
        return folderMode ? platform::isFolder(path) : platform::isFile(path);
    };
    if (isRom(platform::joinPath(folder, query)))
        return query;
    // The spelling on disk is returned, not that of the query. When the name found is of the wrong
    // kind, the search goes on to the short names.
    if (const auto real = platform::findNameNoCase(folder, query);
        real && isRom(platform::joinPath(folder, *real)))
        return real;
    // A folder's short name ends in the extension it is counted with, so that extension has to
    // come from the query: GREATA~99.ROM is looked for among folders counted with ROM. Files carry
    // their own, so one listing under the empty key serves every file query.
    const std::string extension = folderMode ? launchfile::shortNameExtension(query) : "";
    auto counted = wholeNames.find(extension);
    if (counted == wholeNames.end()) {
        const std::vector<RomEntry> listing = folderMode
                                                  ? launchfile::romFolderListing(folder, extension)
                                                  : launchfile::romFileListing(folder, extensions);
        // Listing and numbering a folder is the costly part; it is done once for each extension
        // and then reused, which holds only while the folder does not change between queries.
        counted = wholeNames.emplace(extension, std::pair(listing, shortRomNames(listing))).first;
    }
    const auto& [whole, names] = counted->second;
    // Two full passes, so that an exact match late in the listing wins over an earlier one that
    // differs in case. A single pass testing both would return whichever came first.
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
        // Queries at the edges of the numbered form: a leading zero, zero itself, ten digits, no
        // extension, and nothing in front of the tilde. The expected answer for each comes from
        // wholeFolderLookup, not from a fixed table.
        std::vector<std::string> queries = {
            "GREATA~99.ROM", "greata~2.rom", "nothing.rom",           "GREATA~1.", "Great",
            "GreatA~04.rom", "GreatA~0.rom", "GreatA~1234567890.rom", "GreatA~4",  "~1.rom"};
        for (const std::string& name : collidingNames(7, folderMode, 200)) {
            folderMode ? roms.makeFolder(name) : roms.write(name, "");
            // Names in capitals mostly miss the exact match and so test the search without regard
            // to case; the short names added below are asked for as they are and in lower case.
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
            // Both sides must also agree when nothing is found, so a missing result is compared as
            // nullopt rather than skipped.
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
            launchfile::FirstNames first(count);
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

// Families of names that keep the selection from telling them apart by a few bytes: two groups
// sharing 11 and 22 characters, a large group after a small one that sets the reference (so the
// large one ties on the whole order key), heads past a thousand bytes, and names alike but in
// case or in where they end. Each offered shuffled and in falling order, so that pruning both
// seldom and at every name is met, and each held to a sort.
TEST(FirstNames, TakesThePlaceInNameOrderAmongNamesAlikeForLong) {
    const auto numbered = [](std::string_view head, int count, std::string_view tail) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(std::string(head) + std::to_string(i * 7919 % count) +
                            std::string(tail));
        return names;
    };
    const auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Family {
        const char* what;
        std::vector<std::string> names;
        bool keepOrder = false; // offered as listed, and in falling order
    };
    std::vector<std::string> cases;
    for (int i = 0; i < 3000; ++i) {
        std::string name = "game title " + std::to_string(i);
        for (std::size_t at = 0; at < name.size(); ++at)
            if ((i >> (at % 11)) & 1)
                name[at] = platform::toUpper(name.substr(at, 1))[0];
        cases.push_back(name);
        if (i % 3 == 0)
            cases.push_back(name + ".rom"); // one a head of another
    }
    const std::vector<Family> families = {
        {"sharing 22 and 11", joined(numbered("Game Title Collection ", 7000, ".rom"),
                                     numbered("Game Title ", 3000, ".Rom"))},
        // the large groups differ from the reference at once, then alike for 6, 22 and 14
        // characters, the last group for 8 bytes more than the first key holds
        {"large groups after a small one",
         joined(joined(numbered("Zulu ", 4500, ".rom"), numbered("Arcade", 5000, "")),
                joined(numbered("ArcadeA1234567", 5000, ".rom"),
                       numbered("Game Title Collection ", 5000, ".ROM"))),
         true},
        {"heads of a thousand bytes and more", joined(numbered(std::string(1023, 'x'), 9000, ""),
                                                      numbered(std::string(1030, 'X'), 500, "z"))},
        {"alike but in case or end", cases},
    };
    for (const Family& family : families) {
        SCOPED_TRACE(family.what);
        std::vector<std::string> sorted = family.names;
        std::sort(sorted.begin(), sorted.end(), platform::lessNoCase);
        std::vector<std::vector<std::string>> orders = {family.names,
                                                        {sorted.rbegin(), sorted.rend()}};
        if (!family.keepOrder)
            std::shuffle(orders[0].begin(), orders[0].end(), std::mt19937(3));
        const std::size_t size = sorted.size();
        for (const std::vector<std::string>& order : orders) {
            for (const std::size_t count :
                 {std::size_t{1}, std::size_t{100}, size / 2, size - 1, size, size + 5}) {
                launchfile::FirstNames first(count);
                for (const std::string& name : order)
                    first.offer(name);
                for (const std::size_t place : {std::size_t{1}, count / 2 + 1, count}) {
                    const std::optional<std::string> taken = first.take(place);
                    if (place <= size) {
                        EXPECT_EQ(taken, sorted[place - 1]) << count << " " << place;
                    } else {
                        EXPECT_EQ(taken, std::nullopt) << count << " " << place;
                    }
                }
            }
        }
    }
}

// A folder where most names share their first 22 characters, large enough that the launcher
// narrows its names by their keys: the lookup and GO's count against the whole folder.
TEST(RomLookup, FindsWhatTheWholeFolderWouldNameWhereNamesShareTwentyTwoCharacters) {
    TempFolder roms;
    const char* collection[] = {".rom", ".ROM", ".zip"};
    const char* others[] = {".rom", ".ZIP", ".Rom", ".txt"};
    for (int i = 0; i < 9000; ++i) {
        const int number = i * 7919 % 9000;
        roms.write(number % 10 < 7
                       ? "Game Title Collection " + std::to_string(number) + collection[i % 3]
                       : "Game Title " + std::to_string(number) + others[i % 4],
                   "");
    }
    for (const char* taken : {"Game T~1.rom", "GAME T~7.ROM", "game t~5000.zip"})
        roms.write(taken, "");
    const std::vector<std::string> extensions = {"ROM", "ZIP"};
    const std::vector<RomEntry> whole = launchfile::romFileListing(roms.path(), extensions);
    const std::vector<std::string> names = shortRomNames(whole);
    std::vector<std::size_t> chosen = {0, 1, whole.size() / 2, whole.size() - 2, whole.size() - 1};
    for (std::size_t i = 0; i < whole.size(); i += 997)
        chosen.push_back(i);
    WholeNames wholeNames;
    for (const std::size_t i : chosen) {
        EXPECT_EQ(launchfile::shortFileName(roms.path(), extensions, whole[i]), names[i])
            << whole[i].name;
        for (const std::string& query : {names[i], platform::toUpper(names[i])}) {
            const auto found = launchfile::lookUpRom(query, roms.path(), false, extensions);
            EXPECT_EQ(found ? std::optional(found->name) : std::nullopt,
                      wholeFolderLookup(query, roms.path(), false, extensions, wholeNames))
                << query;
        }
    }
}

// Listing a missing folder is an error with or without a prefix, and so is numbering a file that
// needs the listing. A lookup instead reports that nothing was found, and a folder is numbered as
// if it stood alone, which gives 1.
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
    // Number 2 is taken by the folder BIGFOL~2.rom, so the second name moves on to 3. The file
    // takes no number, which leaves 4 for BIG FOLDER NAME 4, a folder not on disk but ranked as if
    // it were. BIGFOLDERS stays whole: without its last four characters it has six, within the
    // limit of 8.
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
