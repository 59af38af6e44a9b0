/*
 * Presses GO through launch::launch and checks what it leaves behind: the outcome with its
 * message, the command file, and the record of a launcher that ran. A test writes its ROM files
 * and sets the model first, then chooses a file or folder in the controls, and calls launch()
 * last, since GO works on what the controls hold at that moment. The launcher runs as a process of
 * its own, so its record has to be waited for, while the command file can be read as soon as
 * launch() returns. Refused launches are checked from the other side: no command file, and no
 * record either.
 */
#include "launch/launch.h"
#include "platform/folders.h"
#include "platform/texts.h"
#include "support/launch_fixture.h"
#include "support/reads.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace pelox::test {
namespace {

using Outcome = launch::LaunchResult::Outcome;

// Nothing may start: give a wrongly started launcher time to show itself.
void expectNotStarted(const std::string& record) {
    // A launcher started by mistake would write its record only after launch() has returned, so a
    // check made at once would pass wrongly. One that needs more than these 300 ms would still be
    // missed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(exists(record));
}

TEST_F(LaunchTest, OptionTextFollowsTheTicksInOptionOrder) {
    // Options are numbered from 1 in the order they are added: s is 1, f is 2, list is 3, and the
    // loop below adds 4 to 9.
    const int s = addSwitch("-s");
    const int f = addSwitch("-f");
    const int list = addList({"-a", "-b"});
    for (int i = 4; i <= 9; ++i)
        addSwitch("-o" + std::to_string(i)); // 9 sits on the second page
    struct Case {
        std::vector<std::pair<int, int>> ticks; // option, value
        // Counted from 0, with -1 for nothing chosen: index 1 of the list stands for -b.
        int listIndex;
        std::string text;
    };
    // A ticked option adds a blank and then its text. In the second case s gives " -s" and the
    // list at index 1 gives " -b", joined to " -s -b". A ticked list with no choice still adds its
    // blank, which is why that case expects " " and not an empty text.
    const std::vector<Case> cases = {
        {{}, -1, ""},
        {{{s, 1}, {list, 1}}, 1, " -s -b"},
        {{{s, 1}, {f, 1}, {list, 1}, {9, 1}}, 0, " -s -f -a -o9"},
        {{{s, 2}, {f, 2}}, 0, ""},         // greyed is not ticked
        {{{list, 1}}, -1, " "},            // a ticked list with nothing chosen
        {{{9, 1}, {s, 1}}, -1, " -s -o9"}, // option order, whatever page shows them
    };
    for (const Case& c : cases) {
        // The controls keep their ticks from one case to the next. Without this reset, option 9 of
        // the third case would add " -o9" to the cases after it.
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
    // The control now shows three items while the model knows two, so index 2 can be chosen on
    // screen but has no text in the model.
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
    // The command is given in lower case and expected as RUNEMU in the file.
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
    // The order of these lines is what the launcher reads by, and the other tests pick from it by
    // position counted from 0: 0 is the mode between blanks, 5 the ROM name, 6 its folder, 7 the
    // option text. The extension count and the extensions follow, and nil ends the file.
    EXPECT_EQ(readFile(commandFile()), crlf({" 1 ", home, tmp, "RUNEMU", emu, "game.bin", roms,
                                             " -s -b", " 2 ", "ROM", "BIN", "nil"}));
    ASSERT_TRUE(waitForFile(launcherRecord()));
    const Record record = readRecord(launcherRecord());
    // The launcher is given no arguments. It has to find the command file from its working folder,
    // so starting it anywhere but in the home folder would leave it without orders.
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
    // The line stays in the file although it is empty. Leaving it out would move the extension
    // count and all that follows up by one.
    EXPECT_EQ(commandLines().at(7), "");
}

TEST_F(LaunchTest, AcceptsOnlyTheModelsExtensionsWithoutRegardToCase) {
    for (const char* name : {"readme.txt", "GAME.Bin", "game.rom.txt", "x.b"})
        root.write(std::string("roms/") + name, "");
    useModel({"ROM", "BIN", "TXT"}, 1);
    model.ExtCount = 2; // TXT lies beyond the count and must not be read
    // The list shows all files, so readme.txt can be chosen and it is GO, not the list's pattern,
    // that has to turn it away.
    controls->File1.setPattern("*.*");
    placeLauncher();
    const std::vector<std::pair<std::string, bool>> cases = {
        {"readme.txt", false}, {"GAME.Bin", true}, {"game.rom.txt", false}, {"x.b", false}};
    for (const auto& [name, accepted] : cases) {
        // GAME.Bin is accepted and leaves a command file. Were it not removed, the next case,
        // game.rom.txt, would seem to have written one.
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
    // The second way to have nothing to launch. No file is removed between the two launches, so
    // the single check below covers both.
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
    // Without their blanks both names begin with GreatA, so they need ~1 and ~2. The later name is
    // launched first and still gets ~2: the number does not follow the order of launches.
    chooseFile("Great Adventures.rom");
    ASSERT_EQ(launch().outcome, Outcome::Started);
    EXPECT_EQ(commandLines().at(5), "GreatA~2.rom");
    chooseFile("Great Adventure.rom");
    ASSERT_EQ(launch().outcome, Outcome::Started);
    EXPECT_EQ(commandLines().at(5), "GreatA~1.rom");
}

// GO on a name it must number looks at the ROM folder off the caller's thread, on what it took
// when pressed: a choice changed meanwhile changes nothing of it. One that keeps its name needs
// no look and is done at once.
TEST_F(LaunchTest, ALookAtTheRomFolderIsAnsweredLaterOnWhatGoTook) {
    root.write("roms/Great Adventure.rom", "");
    root.write("roms/Great Adventures.rom", "");
    root.write("roms/short.rom", "");
    useModel({"ROM"}, 0);
    placeLauncher();
    std::vector<launch::LaunchResult> results;
    const auto done = [&](const launch::LaunchResult& result) { results.push_back(result); };

    chooseFile("short.rom");
    // Called directly and not through the fixture's launch(), because the test needs to see
    // whether the callback has run before the call returns.
    launch::launch(model, emu, *controls, done);
    ASSERT_EQ(results.size(), 1u); // at once
    EXPECT_EQ(results[0].outcome, Outcome::Started) << results[0].message;
    EXPECT_EQ(commandLines().at(5), "short.rom");

    chooseFile("Great Adventures.rom");
    launch::launch(model, emu, *controls, done);
    EXPECT_EQ(results.size(), 1u); // not yet: the reader answers
    // The choice moves to the other colliding name while the answer is pending. Had GO read the
    // controls again on the answer, the file would name GreatA~1.rom.
    chooseFile("Great Adventure.rom");
    ASSERT_TRUE(finishReads(*controls));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].outcome, Outcome::Started) << results[1].message;
    EXPECT_EQ(commandLines().at(5), "GreatA~2.rom");
}

TEST_F(LaunchTest, FolderModeTakesTheHighlightedFolder) {
    root.makeFolder("roms/MY GAME");
    root.makeFolder("roms/BIG FOLDER NAME");
    root.makeFolder("roms/BIG FOLDER NAME 2");
    useModel({"ROM"}, 3);
    placeLauncher();
    // The 8 is the separator and the seven characters of MY GAME.
    ASSERT_GT(roms.size() + 8, 29u); // no limit on the length of the path
    struct Case {
        std::string folder, highlighted, romName;
    };
    // A name that fits once its blank is gone is written plain, as MYGAME. A numbered one ends in
    // a dot, with nothing after it where a file would have its extension. In the last case nothing
    // is highlighted, so the folder line and the name both speak of the same open folder.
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
    // The launcher gets a folder and a shortened name and has to find the target again from them.
    // MY GAME shortens to MYGAME, which is a real folder beside it, and Doom looked for inside the
    // open Doom finds the inner one. GO refuses these, as the launcher would run the wrong folder.
    const std::vector<Case> cases = {
        {"the root folder",
         [&] { chooseFolder(std::filesystem::path(roms).root_path().string(), ""); },
         "root folder"},
        {"an ancestor, outside the ROM folder",
         [&] {
             chooseFolder(platform::joinPath(roms, "MY GAME"), "");
             // Index -1 is the open folder itself, -2 its parent and -3 the one above that: from
             // roms/MY GAME this leads to the folder that holds roms.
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
    // At this point the file is alone with its first six letters. Counting over the list as read
    // here would give ~1.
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
    // The message has to name the full path where the launcher was looked for, so that the user
    // knows where to put it.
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
    // Undone before the checks, so that the folder is writable again for the clean-up whatever
    // they find.
    makeWritable(locked);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.message.find("read-only"), std::string::npos) << result.message;
    // The old content must survive byte for byte: a failed write may neither empty the file nor
    // leave half a new one.
    EXPECT_EQ(readFile(commandFile()), "old\r\n");
    expectNotStarted(launcherRecord());
}

TEST_F(LaunchTest, ALineBreakInAValueFailsAndWritesNothing) {
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 1);
    chooseFile("game.rom");
    placeLauncher();
    // The command file holds one value a line. This one would take two, and the launcher would
    // read each later value one line too early.
    controls->Text3.setText("/tmp/a\nb");
    const launch::LaunchResult result = launch();
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.message.find("line break"), std::string::npos) << result.message;
    EXPECT_FALSE(exists(commandFile()));
}

} // namespace
} // namespace pelox::test
