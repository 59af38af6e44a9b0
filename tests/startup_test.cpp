/*
 * Starts the front end on prepared folders and checks which folder becomes the home, which model
 * files it lists, which emulator is current and what is written to disk. Most tests lay out files
 * in the fixture's folder, call startIn, and then compare the state, the controls and the files.
 * The home file or a subfolder "mine" can move the home away from the starting folder, and the
 * number stored in the home file picks the emulator. Several tests start more than once, because
 * what one start leaves on disk is the input of the next. The last test builds its own front end
 * to make a step fail.
 */
#include "platform/folders.h"
#include "platform/texts.h"
#include "support/front_end_fixture.h"

#include <filesystem>
#include <functional>
#include <stdexcept>

using namespace pelox;
using test::crlf;
using test::readFile;

namespace {

class StartUp : public test::FrontEndTest {
protected:
    // All the models get the same content, so tests can tell them apart by name only. They go
    // straight into home; tests that need models in a subfolder write them there themselves.
    void addModels(std::initializer_list<const char*> names) {
        for (const char* name : names)
            home.write(name, test::modelText({"rom"}, "emu", 1, {}));
    }
};

} // namespace

TEST_F(StartUp, FirstStartInAnEmptyFolderWritesTheHomeFile) {
    startIn(home.path());
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 0 "));
    // With no model there is nothing to select, so the index stays 0; as soon as there are models
    // it runs from 1 to the count.
    EXPECT_EQ(state().EmuCount, 0);
    EXPECT_EQ(state().EmuIndex, textfiles::Number(0));
    EXPECT_EQ(controls().Text1.text(), "");
    EXPECT_EQ(controls().Text3.text(), platform::temporaryFolderText());
    EXPECT_EQ(controls().Text4.text(), "");
    EXPECT_EQ(controls().File2.path(), home.path());
    EXPECT_EQ(platform::currentFolder(), home.path());
    // no model: no settings file, no option shown
    EXPECT_EQ(platform::listFiles(home.path(), platform::Pattern("*")),
              std::vector<std::string>{"pelox.ini"});
    EXPECT_TRUE(shownOptions().empty());
}

TEST_F(StartUp, TheStoredIndexPicksTheEmulatorAndZeroOrEmptyPickTheLast) {
    addModels({"a.mdl", "b.mdl", "c.mdl"});
    struct Case {
        const char* stored;
        long long index;
    };
    // With three models, 1 and 2 are taken as stored. The number 5 is past the end, and 0, an
    // empty line, -4 and "two" name no model, so all of these give the last one, 3.
    for (const Case& c : {Case{" 5 ", 3}, Case{" 0 ", 3}, Case{"", 3}, Case{" 2 ", 2},
                          Case{" 1 ", 1}, Case{"-4 ", 3}, Case{"two", 3}}) {
        home.write("pelox.ini", test::homeFileText(home.path(), c.stored));
        startIn(home.path());
        EXPECT_EQ(state().EmuIndex.get(), c.index) << "stored \"" << c.stored << "\"";
        // The index is used directly: the list of model files counts from 1.
        EXPECT_EQ(controls().Text1.text(), state().ModelFile[static_cast<std::size_t>(c.index)]);
        // The corrected index lives in memory only. After " 5 " the state says 3, while the file
        // still says 5.
        EXPECT_EQ(readFile(home / "pelox.ini"),
                  test::homeFileText(home.path(), c.stored)); // only read
    }
}

TEST_F(StartUp, ModelFilesAreListedInNameOrderWhateverTheirCase) {
    addModels({"b.MDL", "A.mdl"});
    // Neither this file nor notes.txt may raise the count: the extension has to be exactly mdl, in
    // any case.
    home.write("x.mdlx", "");
    home.write("notes.txt", "");
    startIn(home.path());
    EXPECT_EQ(state().EmuCount, 2);
    EXPECT_EQ(state().ModelFile[1], "A.mdl");
    EXPECT_EQ(state().ModelFile[2], "b.MDL");
    EXPECT_EQ(state().EmuIndex, textfiles::Number(2));
}

TEST_F(StartUp, AHomeFileInCapitalsIsReadUnderItsOwnName) {
    addModels({"a.mdl", "b.mdl"});
    home.write("PELOX.INI", test::homeFileText(home.path(), " 1 "));
    startIn(home.path());
    EXPECT_EQ(state().EmuIndex, textfiles::Number(1));
    // a.pxc is new: starting with emulator 1 wrote its settings file, and b.mdl, which was not
    // selected, got none.
    const std::vector<std::string> names = {"PELOX.INI", "a.mdl", "a.pxc", "b.mdl"};
    EXPECT_EQ(test::namesIn(home.path()), names);
    // Saving must go back to the file under the name it was found by. Where names differ by case,
    // writing to pelox.ini would leave two home files.
    frontEnd().saveSettings();
    EXPECT_EQ(test::namesIn(home.path()), names);
    EXPECT_EQ(readFile(home / "PELOX.INI"), test::homeFileText(home.path(), " 1 "));
}

TEST_F(StartUp, AShortOrMissingHomeLineLeavesTheHomeWhereItIs) {
    // Three ways of naming no usable folder: a line shorter than its own keyword, a folder that
    // does not exist, and no name at all.
    for (const char* line : {"/x", "homedir= /no/such/folder", "homedir="}) {
        home.write("pelox.ini", crlf({"***** Pelox Configuration *****", line, " 0 "}));
        startIn(home.path());
        EXPECT_EQ(controls().File2.path(), home.path()) << line;
        EXPECT_EQ(platform::currentFolder(), home.path()) << line;
    }
}

TEST_F(StartUp, AHomeFileNamingAnotherFolderMakesItTheHomeForGood) {
    const std::string start = home.makeFolder("start");
    const std::string emus = home.makeFolder("emus");
    for (const char* name : {"one.mdl", "two.mdl"})
        home.write(std::string("emus/") + name, test::modelText({"rom"}, "emu", 1, {}));
    const std::string pointer = test::homeFileText(emus, " 1 ");
    home.write("start/pelox.ini", pointer);

    // The second run starts with the files the first one left, a home file in emus among them, and
    // must end the same way. The pointer in start has to survive, or the second run would not find
    // emus.
    for (int run = 0; run < 2; ++run) {
        startIn(start);
        EXPECT_EQ(controls().File2.path(), emus);
        EXPECT_EQ(platform::currentFolder(), emus);
        EXPECT_EQ(state().EmuCount, 2); // each model file once
        EXPECT_EQ(state().EmuIndex, textfiles::Number(1));
        EXPECT_EQ(controls().Text1.text(), "one.mdl");
        EXPECT_EQ(readFile(start + "/pelox.ini"), pointer) << "run " << run;
        // The number 1 came from the pointer file and was carried into the new home's own file.
        EXPECT_EQ(readFile(emus + "/pelox.ini"), test::homeFileText(emus, " 1 "));
        EXPECT_FALSE(test::exists(start + "/one.pxc"));
        EXPECT_TRUE(test::exists(emus + "/one.pxc"));
    }
}

TEST_F(StartUp, ASubfolderMineBecomesHomeAndKeepsTheCurrentEmulator) {
    const std::string mine = home.makeFolder("mine");
    for (const char* name : {"a.mdl", "b.mdl", "c.mdl"})
        home.write(std::string("mine/") + name, test::modelText({"rom"}, "emu", 1, {}));

    startIn(home.path());
    EXPECT_EQ(controls().File2.path(), mine);
    EXPECT_EQ(state().EmuCount, 3);
    EXPECT_EQ(state().EmuIndex, textfiles::Number(3)); // a new home file: the last emulator
    EXPECT_FALSE(test::exists(home / "pelox.ini"));

    // Steps from 3 to 2, an index that differs from the default of the last emulator, so the
    // second start can only get it from the saved file.
    frontEnd().previousEmulator(); // b.mdl
    frontEnd().saveSettings();
    startIn(home.path());
    EXPECT_EQ(state().EmuCount, 3);
    EXPECT_EQ(state().EmuIndex, textfiles::Number(2));
    EXPECT_EQ(controls().Text1.text(), "b.mdl");
    EXPECT_EQ(readFile(mine + "/pelox.ini"), test::homeFileText(mine, " 2 "));
}

TEST_F(StartUp, TheFolderMineIsFoundWhateverItsCase) {
    for (const char* name : {"MINE", "Mine"}) {
        SCOPED_TRACE(name);
        // Each spelling gets a folder of its own, because MINE and Mine would be the same folder
        // on a disk that ignores case.
        test::TempFolder start;
        const std::string mine = start.makeFolder(name);
        start.write(std::string(name) + "/a.mdl", test::modelText({"rom"}, "emu", 1, {}));
        startIn(start.path());
        EXPECT_EQ(controls().File2.path(), mine);
        EXPECT_EQ(state().EmuCount, 1);
        EXPECT_FALSE(test::exists(start / "pelox.ini"));
        restartIn(home.path()); // out of start before it goes
    }
}

TEST_F(StartUp, HomesThatLeadBackDoNotRestartWithoutEnd) {
    const std::string a = home.makeFolder("a");
    const std::string b = home.makeFolder("b");
    home.write("a/pelox.ini", test::homeFileText(b, " 0 "));
    home.write("b/pelox.ini", test::homeFileText(a, " 0 "));
    home.write("b/emu.mdl", test::modelText({"rom"}, "emu", 1, {}));
    // a leads to b, and b leads back to a. Only the first step is followed, so b is the home, with
    // its one model, and neither pointer is rewritten.
    startIn(a);
    EXPECT_EQ(controls().File2.path(), b); // the first hop holds
    EXPECT_EQ(state().EmuCount, 1);
    EXPECT_EQ(readFile(a + "/pelox.ini"), test::homeFileText(b, " 0 "));
    EXPECT_EQ(readFile(b + "/pelox.ini"), test::homeFileText(a, " 0 "));

#ifndef _WIN32 // Windows makes no links to folders without special rights
    // a "mine" link that leads back where it started
    const std::string c = home.makeFolder("c");
    const std::string d = home.makeFolder("d");
    std::filesystem::create_directory_symlink(d, c + "/mine");
    std::filesystem::create_directory_symlink(c, d + "/mine");
    startIn(c);
    // The path is kept as it was reached, not resolved to d, though the home file does land in d
    // through the link.
    EXPECT_EQ(controls().File2.path(), c + "/mine"); // d, by the link it was reached through
    EXPECT_TRUE(test::exists(d + "/pelox.ini"));
#endif
}

TEST_F(StartUp, AHomeFileThatIsAFolderIsSkippedAndNothingBreaks) {
    home.makeFolder("pelox.ini");
    home.write("a.mdl", test::modelText({"rom"}, "emu", 1, {}));
    startIn(home.path());
    // The home file can be neither read nor written here, yet the later steps still run: the model
    // is listed and, with no stored number, the last one is chosen.
    EXPECT_EQ(state().EmuCount, 1);
    EXPECT_EQ(state().EmuIndex, textfiles::Number(1));
    EXPECT_TRUE(std::filesystem::is_directory(home / "pelox.ini"));
}

TEST_F(StartUp, AHomeThatCanBeEnteredButNotListedKeepsItsHomeFile) {
    home.write("a.mdl", test::modelText({"rom"}, "emu", 1, {}));
    const std::string stored = test::homeFileText(home.path(), " 1 ");
    home.write("pelox.ini", stored);
    // read-only, and writable but still not listed
    for (const auto mode : {std::filesystem::perms(0111), std::filesystem::perms(0311)}) {
        // The trace shows the mode in decimal: 73 for 0111 and 201 for 0311.
        SCOPED_TRACE(static_cast<int>(mode));
        std::filesystem::permissions(home.path(), mode);
        const test::WithoutOverride asAnyUser;
        bool listed = true;
        // Tries whether the mode really stops this user from listing. Where it does not, the test
        // would prove nothing and is skipped.
        try {
            platform::listFiles(home.path(), platform::Pattern("*"));
        } catch (const std::exception&) {
            listed = false;
        }
        if (listed) {
            // GTEST_SKIP returns from the test at once, so the rights must be given back before
            // it.
            std::filesystem::permissions(home.path(), std::filesystem::perms::owner_all);
            GTEST_SKIP() << "this user lists any folder";
        }
        startIn(home.path());
        EXPECT_EQ(controls().File2.path(), home.path());
        std::filesystem::permissions(home.path(), std::filesystem::perms::owner_all);
        EXPECT_EQ(readFile(home / "pelox.ini"), stored);
        restartIn(home.path());
    }
}

// A step that fails by the project's own error is skipped in silence; one that throws anything
// else is a fault of the program's own, reported as such (and fatal in a test program).
TEST(StartUpSteps, SkipTheProjectsErrorsAndReportAProgrammingError) {
    test::TempFolder home;
    const test::InFolder in(home.path());
    test::RecordingHost host;
    controls::Controls controls;
    // The signal calls through a reference to this variable, so assigning a new function further
    // down changes the failure without connecting again.
    std::function<void()> fault = [] { throw pelox::Error("refused"); };
    controls.File2.updated.connect([&] { fault(); });
    frontend::FrontEnd frontEnd(controls, host);
    EXPECT_NO_THROW(frontEnd.startUp());
    // The home file was written although the handler threw, so one refused step does not end the
    // start.
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 0 "));
    EXPECT_TRUE(host.told.empty());

#ifndef _WIN32 // there a death test runs in a new process, whose temporary folder would stay
    fault = [] { throw std::out_of_range("no such entry"); };
    // The pattern accepts any step name made of lower-case letters and spaces, but wants the
    // exception's own text after it.
    EXPECT_DEATH(frontEnd.startUp(), "programming error in the step \"[a-z ]+\": no such entry");
#endif
}
