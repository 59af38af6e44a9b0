/*
 * Drives the front end through its window controls and compares the files a save leaves in a home
 * folder: a .pxc next to a model, and pelox.ini with the chosen folder and emulator index. A test
 * writes its models and settings first, because the start reads them, then changes controls, saves
 * and reads the files back; some restart to see the values load again. The fixture's host gathers
 * what the user is told and how often the program ended, so the failure tests check both the
 * messages and that the old content survived.
 */
#include "platform/folders.h"
#include "support/front_end_fixture.h"
#ifndef _WIN32
#include "support/write_counter.h"
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace pelox;
using test::crlf;
using test::readFile;

namespace {

// Gives the tests below one common model, so that the settings text they expect differs only by
// what they change.
class Saving : public test::FrontEndTest {
protected:
    // Returns with the model loaded and shown. Its .pxc exists by then, since the start writes it,
    // so a test can read it before any save of its own.
    void startWithHandHeld() {
        // Sound is a plain option and Size has a list. In the .pxc they follow the header,
        // emulator folder and ROM folder as a tick for Sound, then a tick and a choice for Size: "
        // 0 ", " 0 ", " 1 " when untouched.
        home.write("Hand Held.mdl",
                   test::modelText({"gb"}, "hh", 1,
                                   {{"Sound", "-s", {}},
                                    {"Size", "", {{"1x", "-1"}, {"2x", "-2"}, {"3x", "-3"}}}}));
        startIn(home.path());
    }
};

} // namespace

TEST_F(Saving, WithoutAModelOnlyTheHomeFileIsWritten) {
    startIn(home.path());
#ifdef _WIN32
    frontEnd().saveSettings();
#else
    // Made before the save, because inotify reports only what happens after the watch is set.
    test::WriteCounter counter(home.path());
    frontEnd().saveSettings();
    EXPECT_EQ(counter.writes("pelox.ini"), 1);
#endif
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 0 "));

    frontEnd().previousEmulator(); // index 1, but there is no emulator 1
    EXPECT_EQ(state().EmuIndex, textfiles::Number(1));
    frontEnd().saveSettings();
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 1 "));
    // The listing proves that no .pxc was made for index 1, which has no model behind it.
    EXPECT_EQ(platform::listFiles(home.path(), platform::Pattern("*")),
              std::vector<std::string>{"pelox.ini"});
}

TEST_F(Saving, StoresTheWindowAsItIs) {
    startWithHandHeld();
    const std::string roms = home.makeFolder("roms");
    controls().Dir1.setPath(roms);
    controls().Text4.setText("/opt/handheld");
    controls().Check1[0].setValue(1);
    controls().Check1[1].setValue(1);
    // The list counts from 0 and the file from 1, so index 2 is stored as " 3 ".
    controls().List1[1].setListIndex(2);
    frontEnd().saveSettings();
    EXPECT_EQ(readFile(home / "Hand Held.pxc"), crlf({"**** Hand Held.mdl config file ****",
                                                      "/opt/handheld", roms, " 1 ", " 1 ", " 3 "}));
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 1 "));

    // The same shift turns -1 into " 0 ", which tells no choice apart from the first one, stored
    // as " 1 ".
    controls().List1[1].setListIndex(-1); // a list without a choice
    frontEnd().saveSettings();
    EXPECT_TRUE(readFile(home / "Hand Held.pxc").ends_with(crlf({" 1 ", " 1 ", " 0 "})));
}

// Whatever the box held at the load, a folder typed into it is stored, even one typed back after
// a save in between.
TEST_F(Saving, AnEmulatorFolderTypedBackAfterASaveIsStoredAsTyped) {
    startWithHandHeld();
    const std::string shown = controls().Text4.text();
    const std::string other = home.makeFolder("other");
    // Cuts out the second line of the settings file: from behind the first CRLF up to the next
    // one. It reads the file anew at each call, so it reflects the latest save.
    const auto storedFolder = [&] {
        const std::string saved = readFile(home / "Hand Held.pxc");
        const std::size_t start = saved.find("\r\n") + 2;
        return saved.substr(start, saved.find("\r\n", start) - start);
    };
    controls().Text4.setText(other);
    frontEnd().saveSettings();
    EXPECT_EQ(storedFolder(), other);

    // The box now holds the text it had at the load. A save that compared only with that text
    // would take the folder as untouched and leave the other one in the file.
    controls().Text4.setText(shown);
    frontEnd().saveSettings();
    EXPECT_EQ(storedFolder(), shown);
    // The save on exit takes the same text once more and must not bring back an earlier folder.
    frontEnd().saveAndEnd();
    EXPECT_EQ(storedFolder(), shown);
}

#ifndef _WIN32 // the writes are counted from inotify
TEST_F(Saving, ExitSavesOnceAndEnds) {
    startWithHandHeld();
    // Set up after the start, which writes settings files itself; counted from earlier, those
    // writes would add to the one expected for each file.
    test::WriteCounter counter(home.path());
    frontEnd().saveAndEnd();
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(counter.writes("Hand Held.pxc"), 1);
    EXPECT_EQ(counter.writes("pelox.ini"), 1);
}
#endif

TEST_F(Saving, AReadOnlyPlaceLosesNothingAndTheProgramGoesOn) {
    startWithHandHeld();
    const std::string settingsBefore = readFile(home / "Hand Held.pxc");
    // Makes the window differ from the file, so that unchanged content below shows a failed save
    // and not a save of equal values.
    controls().Check1[0].setValue(1);

    test::makeReadOnly(home / "Hand Held.pxc");
    testing::internal::CaptureStderr();
    frontEnd().saveSettings();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Hand Held.pxc"), std::string::npos) << said;
    EXPECT_EQ(readFile(home / "Hand Held.pxc"), settingsBefore);

    // content that a save would change
    home.write("pelox.ini", test::homeFileText(home.path(), " 7 "));
#ifdef _WIN32 // a read-only folder still takes new files: the file is made read-only instead
    test::makeReadOnly(home / "pelox.ini");
#else
    test::makeReadOnly(home.path());
#endif
    // Hand Held.pxc is still read-only here, so this exit meets failures for both files and must
    // end the program all the same.
    testing::internal::CaptureStderr();
    frontEnd().saveAndEnd();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("pelox.ini"), std::string::npos);
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 7 "));
    EXPECT_EQ(host.ended, 1); // closing still closes
    // Entries of a read-only folder cannot be removed on POSIX systems, so the folder is opened
    // again before the test ends.
    test::makeWritable(home.path());
}

// The rule under test: an option that was read is saved from the window, while the stored lines of
// options that were not read are carried over unchanged.
TEST_F(Saving, AModelReadInPartSavesTheOptionsItReadAndKeepsTheOthers) {
    struct Case {
        const char* fault;
        std::vector<std::string> model;
        const char* firstTick; // after the user clears option 1, where it was read
    };
    // The cases address this model by position: 1 is the extension count, 5 the command mode, 7
    // the option count and 18 the choice count of option B. Option A takes positions 8 to 11, B
    // starts at 12 and C at 23.
    const std::vector<std::string> full = {"-extentions",
                                           "1",
                                           "rom",
                                           "-emulator command",
                                           "x",
                                           "1",
                                           "-command line options",
                                           "3",
                                           "A",
                                           "0",
                                           "t",
                                           "-a",
                                           "B",
                                           "0",
                                           "t",
                                           "-list-",
                                           "title",
                                           "note",
                                           "2",
                                           "one",
                                           "-1",
                                           "two",
                                           "-2",
                                           "C",
                                           "0",
                                           "t",
                                           "-c"};
    // Works on a copy, so each case has a single fault and the full model stays intact for the
    // next.
    auto changed = [&](std::size_t at, const std::string& value) {
        std::vector<std::string> model = full;
        model[at] = value;
        return model;
    };
    // The first two faults lie before the options, yet option 1 is still read and its cleared box
    // is saved as " 0 ". With an unreadable option count no option is read, so the stored " 1 "
    // stays. The shortened file keeps positions 0 to 13 and so ends after B's second line.
    const std::vector<Case> cases = {
        {"a command mode that is a word", changed(5, "one"), " 0 "},
        {"an extension count that is text", changed(1, "many"), " 0 "},
        {"a file that ends inside option 2", {full.begin(), full.begin() + 14}, " 0 "},
        {"a choice count that is text", changed(18, "two"), " 0 "},
        {"an option count that is text", changed(7, "three"), " 1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::string model;
        for (const std::string& line : c.model)
            model += line + "\r\n";
        home.write("x.mdl", model);
        // The numbers are A's tick, B's tick, B's choice and C's tick. They are all nonzero, so a
        // value lost or reset to 0 would show.
        home.write("x.pxc", crlf({"**** x.mdl config file ****", "/opt/x", home.path(), " 1 ",
                                  " 1 ", " 2 ", " 1 "}));
        testing::internal::CaptureStderr();
        startIn(home.path());
        controls().Check1[0].setValue(0);
        frontEnd().saveSettings();
        // The second save starts from the file the first one wrote, so lines kept once must be
        // kept again and not dropped or shifted.
        frontEnd().saveSettings();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(host.told.empty());
        EXPECT_EQ(readFile(home / "x.pxc"), crlf({"**** x.mdl config file ****", "/opt/x",
                                                  home.path(), c.firstTick, " 1 ", " 2 ", " 1 "}));
    }
}

TEST_F(Saving, AModelThatCannotBeOpenedGetsNoSettingsFile) {
    home.write("a.mdl", test::modelText({"a"}, "a", 1, test::plainOptions(1)));
    home.write("b.mdl", test::modelText({"b"}, "b", 1, test::plainOptions(1)));
    // Index 1 selects a.mdl, so the start reads a good model and b.mdl is first opened by the step
    // to the next emulator.
    home.write("pelox.ini", test::homeFileText(home.path(), " 1 "));
    startIn(home.path());
    // listed, but it cannot be read
    std::filesystem::permissions(home / "b.mdl", std::filesystem::perms::none);
    // A named object, so it lives through the check below and the load that follows, up to the end
    // of the test. Where the file can be read even so, the failure cannot be produced and the test
    // is skipped.
    const test::WithoutOverride asAnyUser;
    if (std::ifstream(home / "b.mdl"))
        GTEST_SKIP() << "this user reads any file";
    testing::internal::CaptureStderr();
    frontEnd().nextEmulator();
    frontEnd().saveSettings();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(controls().Text1.text(), "b.mdl");
    EXPECT_FALSE(test::exists(home / "b.pxc"));
    // One message covers both steps: the move to b.mdl and the save after it do not each tell the
    // user.
    ASSERT_EQ(host.told.size(), 1u);
    EXPECT_NE(host.told[0].find("b.mdl"), std::string::npos) << host.told[0];
}

TEST_F(Saving, AFailedSaveIsToldOnceInEveryOperationThatSaves) {
    struct Case {
        const char* operation;
        std::function<void(frontend::FrontEnd&)> act;
        const char* shownAfter;
        int ended;
    };
    // Starting from index 1 of two models, next moves on to Other.mdl even though the save failed,
    // while previous has nothing before it and stays. Previous still saves, so it must report the
    // failure too.
    const std::vector<Case> cases = {
        {"save settings", [](auto& f) { f.saveSettings(); }, "Hand Held.mdl", 0},
        {"next", [](auto& f) { f.nextEmulator(); }, "Other.mdl", 0},
        {"previous", [](auto& f) { f.previousEmulator(); }, "Hand Held.mdl", 0},
        {"exit", [](auto& f) { f.saveAndEnd(); }, "Hand Held.mdl", 1},
    };
    home.write("Other.mdl", test::modelText({"o"}, "o", 1, test::plainOptions(1)));
    home.write("pelox.ini", test::homeFileText(home.path(), " 1 "));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        startWithHandHeld();
        ASSERT_EQ(controls().Text1.text(), "Hand Held.mdl");
        const std::string before = readFile(home / "Hand Held.pxc");
        // The failed save of a round leaves the file as it was, so the tick is a real change in
        // every round.
        controls().Check1[0].setValue(1);
        test::makeReadOnly(home / "Hand Held.pxc");
        // The host serves all rounds, so its messages and its end count are reset just before the
        // operation they are checked for.
        host.told.clear();
        host.ended = 0;
        testing::internal::CaptureStderr();
        c.act(frontEnd());
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(host.told.size(), 1u);
        EXPECT_NE(host.told[0].find("Hand Held.pxc"), std::string::npos) << host.told[0];
        // The error output gets one line as well, so its line feeds are counted.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(readFile(home / "Hand Held.pxc"), before);
        EXPECT_EQ(controls().Text1.text(), c.shownAfter);
        EXPECT_EQ(host.ended, c.ended);
        // Undone for the next round: the file must be writable at its start, and the index goes
        // back to 1 because next leaves the window on Other.mdl.
        test::makeWritable(home / "Hand Held.pxc");
        home.write("pelox.ini", test::homeFileText(home.path(), " 1 "));
    }
}

#ifndef _WIN32 // a read-only folder on Windows still takes new files
TEST_F(Saving, AReadOnlyHomeFolderIsToldInOneMessageAndStartUpTellsNothing) {
    home.write("x.mdl", test::modelText({"x"}, "x", 1, test::plainOptions(1)));
    test::makeReadOnly(home.path()); // start-up can write neither pelox.ini nor x.pxc
    testing::internal::CaptureStderr();
    startIn(home.path());
    // Ends the first capture before another begins, since GoogleTest allows one capture of stderr
    // at a time.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(host.told.empty());

    testing::internal::CaptureStderr();
    frontEnd().saveSettings();
    testing::internal::GetCapturedStderr();
    // Two files fail in this save, but the user gets one message that names both.
    ASSERT_EQ(host.told.size(), 1u);
    EXPECT_NE(host.told[0].find("x.pxc"), std::string::npos) << host.told[0];
    EXPECT_NE(host.told[0].find("pelox.ini"), std::string::npos) << host.told[0];
    test::makeWritable(home.path());
}
#endif

TEST_F(Saving, ATypedOrPastedFolderLosesItsQuotesAndLineBreaks) {
    struct Case {
        std::string typed;
        std::string kept;
    };
    // Line breaks go first, then one pair of quotes that encloses the whole text. So "/opt/a,b"
    // with a line feed behind it still loses its quotes, while a lone quote, or quotes around the
    // last part only, stay.
    const std::vector<Case> cases = {
        {"\"/opt/my emu\"", "/opt/my emu"},
        {"/opt/my emu\r\n", "/opt/my emu"},
        {"\"/opt/a,b\"\n", "/opt/a,b"},
        {"\"\"/opt/x\"\"", "\"/opt/x\""}, // one pair only
        {"\"", "\""},
        {"/opt/\"x\"", "/opt/\"x\""},
    };
    startWithHandHeld();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        for (controls::TextBox* box : {&controls().Text3, &controls().Text4}) {
            // Emptied first so that each text arrives as a change: the first two cases leave the
            // same folder in the box.
            box->setText("");
            box->setText(c.typed);
            EXPECT_EQ(box->text(), c.kept);
        }
        // Text4 is the last box of the inner loop, and the emulator folder in the state has to
        // hold the trimmed text, not the typed one.
        EXPECT_EQ(state().EmuDir, c.kept);
    }
    controls().Text4.setText("\"/opt/my emu\"");
    frontEnd().saveSettings();
    EXPECT_TRUE(host.told.empty());
    EXPECT_EQ(readFile(home / "Hand Held.pxc"),
              crlf({"**** Hand Held.mdl config file ****", "/opt/my emu", home.path(), " 0 ", " 0 ",
                    " 1 "}));
}

#ifndef _WIN32 // Windows forbids double quotes in names
TEST_F(Saving, AFolderNoFieldCarriesIsToldAndTheRestIsSaved) {
    startWithHandHeld();
    controls().Text4.setText("/opt/hh");
    // Puts a known emulator folder into the file, which the failed one below must not replace.
    frontEnd().saveSettings();
    const std::string odd = home.makeFolder("say \"hi\", then");
    controls().Dir1.setPath(odd);
    // One pair is taken off, so the box holds "/opt/new" with its quotes.
    controls().Text4.setText("\"\"/opt/new\"\""); // still opens with a quote
    controls().Check1[0].setValue(1);
    controls().List1[1].setListIndex(1);
    testing::internal::CaptureStderr();
    frontEnd().saveSettings();
    testing::internal::GetCapturedStderr();
    // Both folder lines keep their earlier values, while the tick and list index 1, stored as " 2
    // ", go through. One folder that cannot be written does not hold back the rest.
    EXPECT_EQ(
        readFile(home / "Hand Held.pxc"),
        crlf({"**** Hand Held.mdl config file ****", "/opt/hh", home.path(), " 1 ", " 0 ", " 2 "}));
    ASSERT_EQ(host.told.size(), 1u);
    EXPECT_NE(host.told[0].find("\"/opt/new\""), std::string::npos) << host.told[0];
    EXPECT_NE(host.told[0].find(odd), std::string::npos) << host.told[0];
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 1 "));
}
#endif

#ifndef _WIN32 // Windows forbids line breaks in names
TEST_F(Saving, ARomFolderNamedWithALineBreakReadsBackWhole) {
    for (const char* name : {"new\nline", "carriage\rreturn", "both\r\n"}) {
        SCOPED_TRACE(name);
        startWithHandHeld();
        const std::string roms = home.makeFolder(name);
        controls().Dir1.setPath(roms);
        controls().Check1[1].setValue(1);
        controls().List1[1].setListIndex(2);
        frontEnd().saveSettings();
        EXPECT_TRUE(host.told.empty());
        const std::string saved = readFile(home / "Hand Held.pxc");

        // A folder line broken in two would push the values behind it down a line, so the ticks
        // and the list choice are checked along with the folder.
        restartIn(home.path());
        EXPECT_EQ(state().RomDir, roms);
        EXPECT_EQ(controls().File1.path(), roms);
        EXPECT_EQ(controls().Check1[0].value(), 0);
        EXPECT_EQ(controls().Check1[1].value(), 1);
        EXPECT_EQ(controls().List1[1].listIndex(), 2);
        frontEnd().saveSettings();
        // Saving what was just loaded gives the same bytes, so quoting does not pile up from one
        // save to the next.
        EXPECT_EQ(readFile(home / "Hand Held.pxc"), saved);
        // Without this the next round would start from this round's folder and ticks instead of
        // the defaults.
        std::filesystem::remove(home / "Hand Held.pxc");
    }
}
#endif

#ifndef _WIN32 // Windows forbids line breaks in names
// The box shows the folder on one line; while the user leaves it so, the folder stays as stored.
TEST_F(Saving, AHomeNamedWithALineFeedKeepsItsEmulatorFolderUntilOneIsTyped) {
    const std::string odd = home.makeFolder("new\nline");
    // The temporary stream closes at the end of this statement, so the model is complete on disk
    // before the start reads it.
    std::ofstream(odd + "/Hand Held.mdl", std::ios::binary)
        << test::modelText({"gb"}, "hh", 1, {{"Sound", "-s", {}}});
    startIn(odd);
    const std::string stored = readFile(odd + "/Hand Held.pxc");
    // The line feed is left out of the shown text, which therefore names a different folder from
    // the stored one. A save that took the box at its word would store that wrong folder.
    EXPECT_EQ(controls().Text4.text(), home / "newline");
    frontEnd().saveSettings();
    EXPECT_TRUE(host.told.empty());
    EXPECT_EQ(readFile(odd + "/Hand Held.pxc"), stored);

    // The same must hold after a restart, when the folder comes from the settings file, and for
    // the save on exit.
    restartIn(odd);
    frontEnd().saveAndEnd();
    EXPECT_EQ(readFile(odd + "/Hand Held.pxc"), stored);

    restartIn(odd);
    controls().Text4.setText("/opt/hh");
    frontEnd().saveSettings();
    // The typed folder replaces the emulator line. The ROM folder was not touched and stays in
    // quotes, which keep its line feed inside the field.
    EXPECT_EQ(readFile(odd + "/Hand Held.pxc"),
              crlf({"**** Hand Held.mdl config file ****", "/opt/hh", "\"" + odd + "\"", " 0 "}));
}
#endif

#ifndef _WIN32 // Windows keeps names in UTF-16, not as bytes
// The byte E9 followed by an ASCII letter is not valid UTF-8, so any conversion on the way would
// change or reject these names.
TEST_F(Saving, NamesThatAreNotUtf8KeepTheirBytesAcrossASaveAndARestart) {
    const std::string folder = home.makeFolder("h\xe9me");
    home.write("h\xe9me/\xe9mu.mdl", test::modelText({"rom"}, "emu", 1, test::plainOptions(1)));
    // The start in home follows this file into the other folder, where the model lies and where
    // the save then writes its own pelox.ini.
    home.write("pelox.ini", test::homeFileText(folder, " 1 "));
    startIn(home.path());
    ASSERT_EQ(controls().File2.path(), folder);
    EXPECT_EQ(controls().Text1.text(), "\xe9mu.mdl");
    controls().Check1[0].setValue(1);
    frontEnd().saveSettings();

    const std::string settings = crlf({"**** \xe9mu.mdl config file ****", folder, folder, " 1 "});
    EXPECT_EQ(readFile(folder + "/\xe9mu.pxc"), settings);
    EXPECT_EQ(readFile(folder + "/pelox.ini"), test::homeFileText(folder, " 1 "));
    // Exactly these names: a second file under a converted spelling would show up here.
    EXPECT_EQ(platform::listFiles(folder, platform::Pattern("*")),
              (std::vector<std::string>{"pelox.ini", "\xe9mu.mdl", "\xe9mu.pxc"}));

    restartIn(home.path());
    EXPECT_EQ(controls().File2.path(), folder);
    EXPECT_EQ(controls().Check1[0].value(), 1);
    EXPECT_EQ(controls().Text4.text(), folder);
    EXPECT_EQ(controls().File1.path(), folder);
    EXPECT_EQ(readFile(folder + "/\xe9mu.pxc"), settings);
}
#endif

#ifdef _WIN32 // every name is UTF-8 inside the program there, and in what it writes
TEST_F(Saving, NamesBeyondAsciiStayWholeAndANameOfOlderDaysIsSavedInUtf8) {
    // The last character lies beyond the 16-bit range and takes two UTF-16 units, so handling
    // names unit by unit would break it.
    const std::string folder = home.makeFolder("Café 日本 𝄞");
    home.write("Café 日本 𝄞/Émulateur.mdl",
               test::modelText({"rom"}, "emu", 1, test::plainOptions(1)));
    home.write("pelox.ini", test::homeFileText(folder, " 1 "));
    startIn(home.path());
    ASSERT_EQ(controls().File2.path(), folder);
    EXPECT_EQ(controls().Text1.text(), "Émulateur.mdl");
    frontEnd().saveSettings();
    const std::string settings =
        crlf({"**** Émulateur.mdl config file ****", folder, folder, " 0 "});
    EXPECT_EQ(readFile(folder + "\\Émulateur.pxc"), settings);
    EXPECT_EQ(readFile(folder + "\\pelox.ini"), test::homeFileText(folder, " 1 "));
    EXPECT_EQ(platform::listFiles(folder, platform::Pattern("*")),
              (std::vector<std::string>{"pelox.ini", "Émulateur.mdl", "Émulateur.pxc"}));

    // a settings file of the days before UTF-8 names its folders in the ANSI code page
    const std::string emulators = home.makeFolder("Jeux de Noël");
    const std::string ansi = test::inAnsiCodePage(emulators);
    // Depends on the code page of the machine. The checks above have already run by then, so only
    // the part about older files is skipped.
    if (ansi.empty())
        GTEST_SKIP() << "this code page has no form for " << emulators;
    home.write("Café 日本 𝄞/Émulateur.pxc",
               crlf({"**** Émulateur.mdl config file ****", ansi, ansi, " 1 "}));
    restartIn(home.path());
    EXPECT_EQ(controls().Text4.text(), emulators);
    EXPECT_EQ(controls().File1.path(), emulators);
    frontEnd().saveSettings();
    // The folders were read from the ANSI bytes and are written back in UTF-8, so one save
    // converts the file. The tick " 1 " comes through with them.
    EXPECT_EQ(readFile(folder + "\\Émulateur.pxc"),
              crlf({"**** Émulateur.mdl config file ****", emulators, emulators, " 1 "}));
}
#endif
