#include "launch/launch.h"
#include "launch/rom_lookup.h"
#include "launch/short_name.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/texts.h"
#include "support/launch_fixture.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace pelox::test {
namespace {

using launch::fileRomEntry;
using launch::folderRomEntry;
using launch::RomEntry;
using launch::romExtension;
using launch::shortRomName;
using launch::shortRomNames;
using Outcome = launch::LaunchResult::Outcome;

// Nothing may start: give a wrongly started launcher time to show itself.
void expectNotStarted(const std::string& record) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(exists(record));
}

TEST(ShortName, TakesTheExtensionFromTheLastThreeCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"GAME.ZIP", "ZIP"},  {"GAME.GB", "GB"}, {"AB.C", "C"},
        {"game.bin", "bin"},  {"README", "DME"}, {"", ""},
        {"A.", ""},           {".GB", "GB"},     {"x.é", "é"},
        {"spiel.äöü", "äöü"}, {"ab", "ab"},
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
    EXPECT_EQ(launch::shortNameExtension("BIGFOL~12.rom"), "rom");
    EXPECT_EQ(launch::shortNameExtension("BIGFOL~1."), "");
    EXPECT_EQ(launch::shortNameExtension("MYGAME"), "");
}

// Names made to collide: heads sharing their first characters in mixed case, blanks where the
// 6th character falls, names already in the numbered form, bytes that are no UTF-8, and files
// the extensions leave out.
std::set<std::string> collidingNames(unsigned seed, bool folders, std::size_t count) {
    std::mt19937 random(seed);
    const std::vector<std::string> starts = {"Great",  "GREAT",  "great",    "Grea",  "GreatA",
                                             "Great ", "Gr eat", "\xC4pfel", "Äpfel", "G"};
    const std::string tail = "aAb ~1.";
    const std::vector<std::string> ends = {".rom", ".ROM", ".bin", ".Rom", ".txt", ""};
    std::set<std::string> names = {"GREATA~3.ROM", "greata~1.rom",  "GreatA~2.Rom",
                                   "GREATA~1.",    "GreatA~10.rom", "Great Adventure.rom"};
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
        const std::vector<RomEntry> whole = launch::romFileListing(files.path(), extensions);
        const std::vector<std::string> names = shortRomNames(whole);
        std::vector<RomEntry> chosen = whole;
        chosen.push_back(fileRomEntry("Great Adventure 0.rom")); // not in the folder
        chosen.push_back(fileRomEntry("GREATA~5.ROM"));
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const RomEntry& entry = chosen[i];
            const std::string expected = i < whole.size() ? names[i] : shortRomName(entry, whole);
            const std::vector<RomEntry> cut = launch::romFileListing(
                files.path(), extensions, launch::numberingPrefix(entry.romName));
            EXPECT_EQ(shortRomName(entry, cut), expected) << entry.name;
            if (launch::keepsItsName(entry)) {
                EXPECT_EQ(shortRomName(entry, {}), expected) << entry.name;
            }
        }

        TempFolder folders;
        for (const std::string& name : collidingNames(seed, true, 150))
            folders.makeFolder(name);
        folders.write("GREATA~2.", ""); // a file is no folder
        const std::vector<RomEntry> wholeFolders = launch::romFolderListing(folders.path(), "rom");
        const std::vector<std::string> folderNames = shortRomNames(wholeFolders);
        for (std::size_t i = 0; i < wholeFolders.size(); ++i) {
            const RomEntry& entry = wholeFolders[i];
            const std::vector<RomEntry> cut = launch::romFolderListing(
                folders.path(), "rom", launch::numberingPrefix(entry.romName));
            EXPECT_EQ(shortRomName(entry, cut), folderNames[i]) << entry.name;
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
    const std::string extension = folderMode ? launch::shortNameExtension(query) : "";
    auto counted = wholeNames.find(extension);
    if (counted == wholeNames.end()) {
        const std::vector<RomEntry> listing = folderMode
                                                  ? launch::romFolderListing(folder, extension)
                                                  : launch::romFileListing(folder, extensions);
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
        std::vector<std::string> queries = {"GREATA~99.ROM", "greata~2.rom", "nothing.rom",
                                            "GREATA~1.", "Great"};
        for (const std::string& name : collidingNames(7, folderMode, 200)) {
            folderMode ? roms.makeFolder(name) : roms.write(name, "");
            queries.push_back(platform::toUpper(name));
        }
        const std::vector<RomEntry> whole = folderMode
                                                ? launch::romFolderListing(roms.path(), "rom")
                                                : launch::romFileListing(roms.path(), extensions);
        for (const std::string& name : shortRomNames(whole)) {
            queries.push_back(name);
            queries.push_back(platform::toLower(name));
        }
        WholeNames wholeNames;
        for (const std::string& query : queries) {
            const auto found = launch::lookUpRom(query, roms.path(), folderMode, extensions);
            const auto expected =
                wholeFolderLookup(query, roms.path(), folderMode, extensions, wholeNames);
            EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, expected) << query;
            if (found) {
                EXPECT_EQ(found->path, platform::joinPath(roms.path(), found->name));
            }
        }
    }
}

TEST_F(LaunchTest, OptionTextFollowsTheTicksInOptionOrder) {
    const int s = addSwitch("-s");
    const int f = addSwitch("-f");
    const int list = addList({"-a", "-b"});
    for (int i = 4; i <= 9; ++i)
        addSwitch("-o" + std::to_string(i)); // 9 sits on the second page
    struct Case {
        std::vector<std::pair<int, int>> ticks; // option, value
        int listIndex;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{}, -1, ""},
        {{{s, 1}, {list, 1}}, 1, " -s -b"},
        {{{s, 1}, {f, 1}, {list, 1}, {9, 1}}, 0, " -s -f -a -o9"},
        {{{s, 2}, {f, 2}}, 0, ""},         // greyed is not ticked
        {{{list, 1}}, -1, " "},            // a ticked list with nothing chosen
        {{{9, 1}, {s, 1}}, -1, " -s -o9"}, // option order, whatever page shows them
    };
    for (const Case& c : cases) {
        for (int i = 1; i <= 9; ++i)
            tick(i, 0);
        for (const auto& [option, value] : c.ticks)
            tick(option, value);
        chooseItem(list, c.listIndex);
        EXPECT_EQ(launch::buildOptionText(model, *controls), c.text);
    }
}

TEST_F(LaunchTest, AChoiceTheTablesDoNotHoldAddsOnlyTheBlank) {
    const int list = addList({"-a", "-b"});
    controls->List1[0].addItem("a third item the model does not have");
    tick(list);
    chooseItem(list, 2);
    EXPECT_EQ(launch::buildOptionText(model, *controls), " ");
    // ticks beyond the option count are never read
    tick(5);
    EXPECT_EQ(launch::buildOptionText(model, *controls), " ");
}

TEST_F(LaunchTest, WritesTheCommandFileAndStartsTheLauncherInTheHomeFolder) {
    root.write("roms/game.bin", "");
    root.write("roms/other.rom", "");
    useModel({"ROM", "BIN"}, 1, "runemu");
    const int s = addSwitch("-s");
    addSwitch("-f");
    const int list = addList({"-a", "-b"});
    tick(s);
    tick(list);
    chooseItem(list, 1);
    chooseFile("game.bin");
    placeLauncher();

    const launch::LaunchResult result = launch();
    EXPECT_EQ(result.outcome, Outcome::Started) << result.message;
    EXPECT_EQ(readFile(commandFile()), crlf({" 1 ", home, tmp, "RUNEMU", emu, "game.bin", roms,
                                             " -s -b", " 2 ", "ROM", "BIN", "nil"}));
    ASSERT_TRUE(waitForFile(launcherRecord()));
    const Record record = readRecord(launcherRecord());
    EXPECT_EQ(record.workingFolder, home);
    EXPECT_TRUE(record.arguments.empty());
}

TEST_F(LaunchTest, NoTickLeavesTheOptionLineEmpty) {
    root.write("roms/game.bin", "");
    useModel({"ROM", "BIN"}, 1);
    addSwitch("-s");
    chooseFile("game.bin");
    placeLauncher();
    ASSERT_EQ(launch().outcome, Outcome::Started);
    EXPECT_EQ(commandLines().at(7), "");
}

TEST_F(LaunchTest, AcceptsOnlyTheModelsExtensionsWithoutRegardToCase) {
    for (const char* name : {"readme.txt", "GAME.Bin", "game.rom.txt", "x.b"})
        root.write(std::string("roms/") + name, "");
    useModel({"ROM", "BIN", "TXT"}, 1);
    model.ExtCount = 2; // TXT lies beyond the count and must not be read
    controls->File1.setPattern("*.*");
    placeLauncher();
    const std::vector<std::pair<std::string, bool>> cases = {
        {"readme.txt", false}, {"GAME.Bin", true}, {"game.rom.txt", false}, {"x.b", false}};
    for (const auto& [name, accepted] : cases) {
        std::remove(commandFile().c_str());
        chooseFile(name);
        const launch::LaunchResult result = launch();
        EXPECT_EQ(result.outcome, accepted ? Outcome::Started : Outcome::NotAccepted) << name;
        EXPECT_EQ(exists(commandFile()), accepted) << name;
        EXPECT_TRUE(result.message.empty()) << name; // no message for the user
    }
}

TEST_F(LaunchTest, AnUnacceptedRomWritesAndStartsNothing) {
    root.write("roms/readme.txt", "");
    useModel({"ROM", "BIN"}, 1);
    controls->File1.setPattern("*.*");
    placeLauncher();
    chooseFile("readme.txt");
    EXPECT_EQ(launch().outcome, Outcome::NotAccepted);
    controls->File1.setListIndex(-1); // no current file
    EXPECT_EQ(launch().outcome, Outcome::NotAccepted);
    EXPECT_FALSE(exists(commandFile()));
    expectNotStarted(launcherRecord());
}

TEST_F(LaunchTest, CollidingFileNamesGetTheirOwnNumbers) {
    root.write("roms/Great Adventure.rom", "");
    root.write("roms/Great Adventures.rom", "");
    useModel({"ROM"}, 0);
    placeLauncher();
    chooseFile("Great Adventures.rom");
    ASSERT_EQ(launch().outcome, Outcome::Started);
    EXPECT_EQ(commandLines().at(5), "GreatA~2.rom");
    chooseFile("Great Adventure.rom");
    ASSERT_EQ(launch().outcome, Outcome::Started);
    EXPECT_EQ(commandLines().at(5), "GreatA~1.rom");
}

TEST_F(LaunchTest, FolderModeTakesTheHighlightedFolder) {
    root.makeFolder("roms/MY GAME");
    root.makeFolder("roms/BIG FOLDER NAME");
    root.makeFolder("roms/BIG FOLDER NAME 2");
    useModel({"ROM"}, 3);
    placeLauncher();
    ASSERT_GT(roms.size() + 8, 29u); // no limit on the length of the path
    struct Case {
        std::string folder, highlighted, romName;
    };
    const std::vector<Case> cases = {
        {roms, "MY GAME", "MYGAME"},
        {roms, "BIG FOLDER NAME 2", "BIGFOL~2."},
        {roms, "BIG FOLDER NAME", "BIGFOL~1."},
        {platform::joinPath(roms, "BIG FOLDER NAME"), "", "BIGFOL~1."}, // the open folder itself
    };
    for (const Case& c : cases) {
        chooseFolder(c.folder, c.highlighted);
        const launch::LaunchResult result = launch();
        ASSERT_EQ(result.outcome, Outcome::Started) << result.message;
        const std::vector<std::string> lines = commandLines();
        EXPECT_EQ(lines.at(0), " 3 ");
        EXPECT_EQ(lines.at(5), c.romName) << c.highlighted;
        EXPECT_EQ(lines.at(6), c.folder);
    }
}

TEST_F(LaunchTest, LaunchesNoFolderTheLauncherCannotFind) {
    useModel({"ROM"}, 3);
    placeLauncher();
    root.makeFolder("roms/MY GAME");
    root.makeFolder("roms/MYGAME");
    root.makeFolder("roms/Doom/Doom");
    struct Case {
        const char* why;
        std::function<void()> choose;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"the root folder",
         [&] { chooseFolder(std::filesystem::path(roms).root_path().string(), ""); },
         "root folder"},
        {"an ancestor, outside the ROM folder",
         [&] {
             chooseFolder(platform::joinPath(roms, "MY GAME"), "");
             controls->Dir1.setListIndex(-3);
         },
         "would not find the folder"},
        {"a sibling of the same name without blanks", [&] { chooseFolder(roms, "MY GAME"); },
         "it would take " + platform::joinPath(roms, "MYGAME")},
        {"the open folder, which holds one of its own name",
         [&] { chooseFolder(platform::joinPath(roms, "Doom"), ""); },
         "it would take " + platform::joinPath(platform::joinPath(roms, "Doom"), "Doom")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.choose();
        const launch::LaunchResult result = launch();
        EXPECT_EQ(result.outcome, Outcome::Failed); // the user is told
        EXPECT_NE(result.message.find(c.said), std::string::npos) << result.message;
        EXPECT_FALSE(exists(commandFile()));
    }

    chooseFolder(roms, "MYGAME"); // the name leads back to this one
    ASSERT_EQ(launch().outcome, Outcome::Started);
    EXPECT_EQ(commandLines().at(5), "MYGAME");
}

TEST_F(LaunchTest, ShortNamesAreCountedOverTheFolderAsItIsNow) {
    root.write("roms/LONGNAMEGAME2.GB", "");
    useModel({"GB"}, 1);
    placeLauncher();
    chooseFile("LONGNAMEGAME2.GB");
    root.write("roms/LONGNAMEGAME1.GB", ""); // arrives after the list was read
    ASSERT_EQ(launch().outcome, Outcome::Started);
    EXPECT_EQ(commandLines().at(5), "LONGNA~2.GB"); // what the launcher will count
}

TEST_F(LaunchTest, NoLauncherFailsWithAMessageAndWritesNothing) {
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 1);
    chooseFile("game.rom");
    // this test program has no launcher installed beside it either
    launch::LaunchResult result = launch();
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.message.find(platform::joinPath(home, platform::launcherFileName())),
              std::string::npos)
        << result.message;
    EXPECT_FALSE(exists(commandFile()));

    // Windows has no execute bit to leave off
#ifndef _WIN32
    root.write("home/vaskit", "#!/bin/sh\n"); // there, but not executable
    result = launch();
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.message.find("not an executable"), std::string::npos) << result.message;
    EXPECT_FALSE(exists(commandFile()));
#endif
}

TEST_F(LaunchTest, AReadOnlyHomeFailsAndKeepsTheOldFile) {
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 1);
    chooseFile("game.rom");
    placeLauncher();
    root.write("home/pelox.cmd", "old\r\n");
#ifdef _WIN32 // a read-only folder still takes new files: the file is made read-only instead
    const std::string locked = commandFile();
#else
    const std::string locked = home;
#endif
    makeReadOnly(locked);
    const launch::LaunchResult result = launch();
    makeWritable(locked);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.message.find("read-only"), std::string::npos) << result.message;
    EXPECT_EQ(readFile(commandFile()), "old\r\n");
    expectNotStarted(launcherRecord());
}

TEST_F(LaunchTest, ALineBreakInAValueFailsAndWritesNothing) {
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 1);
    chooseFile("game.rom");
    placeLauncher();
    controls->Text3.setText("/tmp/a\nb");
    const launch::LaunchResult result = launch();
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.message.find("line break"), std::string::npos) << result.message;
    EXPECT_FALSE(exists(commandFile()));
}

} // namespace
} // namespace pelox::test
