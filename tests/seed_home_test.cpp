// A seeded home is ready for GO: the example emulators, DOSBox current and open on the demo.
#include "platform/home_lock.h"
#include "start/start_error.h"
#include "start/start_folder.h"
#include "support/front_end_fixture.h"
#include "support/run_program.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace pelox;

namespace {

// The example model files, every one of which a new home holds.
int exampleModels() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PELOX_EXAMPLES_DIR))
        count += entry.path().extension() == ".mdl" ? 1 : 0;
    return count;
}

class SeedHome : public test::FrontEndTest {
protected:
    test::ProgramRun seed(const std::string& folder) {
        return test::runProgram(PELOX_SEED_HOME, {folder, PELOX_EXAMPLES_DIR, PELOX_SEED_FILES},
                                home.path());
    }
};

} // namespace

TEST_F(SeedHome, OpensDosBoxOnTheDemoWithItsSettingsReadInFull) {
    const std::string seeded = home / "my home, with a comma";
    ASSERT_EQ(seed(seeded).status, 0);
    testing::internal::CaptureStderr();
    startIn(seeded);
    frontEnd().saveSettings(); // a model or settings file read in part would be said here
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(controls().Text1.text(), "DOSBox.mdl");
    EXPECT_EQ(controls().File2.path(), seeded);
    EXPECT_EQ(controls().File1.path(), seeded + "/demo");
    EXPECT_EQ(controls().File1.names(), (std::vector<std::string>{"HELLO.BAT", "WAIT.COM"}));
    EXPECT_EQ(state().EmuCount, exampleModels());
}

// Every example loads in full in a new home, and those that run nothing without one option
// start with it ticked: DOSBox's Run the program, QEMU's Drive, RetroArch's Core and ScummVM's
// Start the game.
TEST_F(SeedHome, EveryEmulatorLoadsInFullAndTheSeededOnesTickWhatTheyNeed) {
    const std::string seeded = home / "seeded";
    ASSERT_EQ(seed(seeded).status, 0);
    testing::internal::CaptureStderr();
    startIn(seeded);
    EXPECT_EQ(controls().Text1.text(), "DOSBox.mdl");
    for (int i = 1; i < state().EmuCount; ++i) // to the first, the steps stop there
        frontEnd().previousEmulator();
    std::map<std::string, std::vector<int>> ticked;
    std::set<std::string> visited;
    for (int i = 0; i < state().EmuCount; ++i) {
        visited.insert(controls().Text1.text());
        for (std::size_t slot = 0; slot < controls().Check1.size(); ++slot)
            if (controls().Check1[slot].value() == 1)
                ticked[controls().Text1.text()].push_back(static_cast<int>(slot) + 1);
        frontEnd().nextEmulator();
    }
    frontEnd().saveSettings();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(host.told, std::vector<std::string>{});
    EXPECT_EQ(
        ticked,
        (std::map<std::string, std::vector<int>>{
            {"DOSBox.mdl", {2}}, {"QEMU.mdl", {1}}, {"RetroArch.mdl", {1}}, {"ScummVM.mdl", {1}}}));
    EXPECT_EQ(visited.size(), static_cast<std::size_t>(exampleModels()));
}

TEST_F(SeedHome, AnyFolderNameIsWrittenSoThatItReadsBackWhole) {
    // leading blanks, and double quotes where no field can carry them
    for (const char* name : {"  blanks", "a\"b,c", "\"quoted\""}) {
        SCOPED_TRACE(name);
        const std::string seeded = home / name;
        ASSERT_EQ(seed(seeded).status, 0);
        testing::internal::CaptureStderr();
        startIn(seeded);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(controls().Text1.text(), "DOSBox.mdl");
        EXPECT_EQ(controls().File2.path(), seeded);
        EXPECT_EQ(controls().File1.path(), seeded + "/demo");
        EXPECT_EQ(controls().File1.names(), (std::vector<std::string>{"HELLO.BAT", "WAIT.COM"}));
        restartIn(home.path());
    }
}

TEST_F(SeedHome, NeverTouchesAHomeThatHoldsAHomeFile) {
    for (const char* name : {"pelox.ini", "PELOX.INI"}) {
        SCOPED_TRACE(name);
        const std::string existing = home.makeFolder(std::string("existing ") + name);
        home.write(std::string("existing ") + name + "/" + name, "mine");
        ASSERT_EQ(seed(existing).status, 0);
        EXPECT_EQ(test::namesIn(existing), std::vector<std::string>{name});
        EXPECT_EQ(test::readFile(existing + "/" + name), "mine");
    }
}

// pelox.ini comes last: a folder without one holds a seed that stopped, finished now with every
// file it holds kept.
TEST_F(SeedHome, FinishesASeedThatStoppedHalfWay) {
    const std::string stopped = home.makeFolder("stopped");
    home.write("stopped/Stella.mdl", "the user's own");
    home.write("stopped/demo/HELLO.BAT", "half");
    ASSERT_EQ(seed(stopped).status, 0);
    EXPECT_EQ(test::readFile(stopped + "/Stella.mdl"), "the user's own");
    EXPECT_EQ(test::readFile(stopped + "/demo/HELLO.BAT"), "half");
    EXPECT_EQ(test::readFile(stopped + "/DOSBox.mdl"),
              test::readFile(std::string(PELOX_EXAMPLES_DIR) + "/DOSBox.mdl"));
    startIn(stopped);
    EXPECT_EQ(controls().Text1.text(), "DOSBox.mdl");
    EXPECT_EQ(controls().File1.path(), stopped + "/demo");
    EXPECT_EQ(controls().File1.names(), (std::vector<std::string>{"HELLO.BAT", "WAIT.COM"}));

    // an empty folder, as a seed stopped right after making it leaves
    const std::string empty = home.makeFolder("empty");
    ASSERT_EQ(seed(empty).status, 0);
    restartIn(empty);
    EXPECT_EQ(controls().Text1.text(), "DOSBox.mdl");
    EXPECT_EQ(state().EmuCount, exampleModels());
}

// A home whose pelox.ini went missing is seeded again: only what is missing is added, and every
// settings file and model it holds, in any case, stays as the user left it.
TEST_F(SeedHome, AddsOnlyWhatIsMissingAndRewritesNothing) {
    const std::string seeded = home.makeFolder("lost its pelox.ini");
    const std::vector<std::string> users = {"DOSBox.pxc", "qemu.PXC", "stella.MDL"};
    for (const std::string& name : users)
        home.write("lost its pelox.ini/" + name, "the user's " + name);
    ASSERT_EQ(seed(seeded).status, 0);
    for (const std::string& name : users)
        EXPECT_EQ(test::readFile(seeded + "/" + name), "the user's " + name);
    EXPECT_FALSE(test::exists(seeded + "/QEMU.pxc"));
    EXPECT_FALSE(test::exists(seeded + "/Stella.mdl"));
    EXPECT_TRUE(test::exists(seeded + "/ScummVM.pxc"));
    EXPECT_TRUE(test::exists(seeded + "/DOSBox.mdl"));
    EXPECT_TRUE(test::exists(seeded + "/pelox.ini"));
}

// A template's ROM folder that this machine lacks (ScummVM's games not installed) gives way to the
// home, as for any new emulator; one it has is kept.
TEST_F(SeedHome, ATemplatesRomFolderThatIsNotHereIsTheHome) {
    const std::string examples = home.makeFolder("examples");
    home.makeFolder("examples/demo");
    const std::string games = home.makeFolder("games");
    for (const char* name : {"Gone", "Here"}) {
        home.write(std::string("examples/") + name + ".mdl",
                   test::modelText({"rom"}, "emu", 1, {{"Start", "-s", {}}}));
    }
    home.write("examples/Gone.pxc.in", test::crlf({"**** Gone.mdl config file ****", "@EMUDIR@",
                                                   home / "no such folder", " 1 "}));
    home.write("examples/Here.pxc.in",
               test::crlf({"**** Here.mdl config file ****", "@EMUDIR@", games, " 1 "}));
    const std::string seeded = home / "seeded";
    ASSERT_EQ(
        test::runProgram(PELOX_SEED_HOME, {seeded, examples, PELOX_SEED_FILES}, home.path()).status,
        0);
    EXPECT_EQ(test::readFile(seeded + "/Gone.pxc"),
              test::crlf({"**** Gone.mdl config file ****", seeded, seeded, " 1 "}));
    EXPECT_EQ(test::readFile(seeded + "/Here.pxc"),
              test::crlf({"**** Here.mdl config file ****", seeded, games, " 1 "}));
}

// An installed Pelox seeds the user's own home with the installed script and examples.
class InstalledSeed : public test::FrontEndTest {
protected:
    void SetUp() override {
        const std::string helpers = home.makeFolder("usr/libexec/pelox");
        test::copyProgram(PELOX_SEED_HOME, helpers + "/pelox-seed-home");
        test::copyProgram(PELOX_SEED_FILES, helpers + "/pelox_seed_files");
        std::filesystem::copy(PELOX_EXAMPLES_DIR, home.makeFolder("usr/share/pelox/examples"),
                              std::filesystem::copy_options::recursive);
        installation = *start::installationOf(home.makeFolder("usr/bin"));
    }

    start::Installation installation;
};

TEST_F(InstalledSeed, MakesTheUsersHomeAndFinishesOneThatStopped) {
    const std::string own = start::usersOwnHome({home / "data", {}});
    EXPECT_FALSE(start::isSeeded(own));
    start::seedUsersHome(own, installation);
    EXPECT_TRUE(start::isSeeded(own));
    startIn(own);
    EXPECT_EQ(controls().Text1.text(), "DOSBox.mdl");
    EXPECT_EQ(controls().File1.path(), own + "/demo");

    std::filesystem::remove(own + "/pelox.ini");
    std::filesystem::remove(own + "/Stella.mdl");
    EXPECT_FALSE(start::isSeeded(own));
    start::seedUsersHome(own, installation);
    EXPECT_TRUE(start::isSeeded(own));
    EXPECT_TRUE(test::exists(own + "/Stella.mdl"));
}

TEST_F(InstalledSeed, SaysWhyAHomeCannotBeMadeAndFinishesItNextTime) {
    const std::string file = home.write("a file", "");
    const auto why = [&](const std::string& folder) {
        try {
            start::seedUsersHome(folder, installation);
        } catch (const start::StartError& error) {
            return std::string(error.what());
        }
        return std::string("seeded");
    };
    EXPECT_EQ(why(file + "/pelox"), "cannot make your Pelox home " + file +
                                        "/pelox: cannot make the folder " + file +
                                        "/pelox: " + std::strerror(ENOTDIR));

    // the seed stops half-way, after the model files: the next start finishes it
    const std::string own = home / "data/pelox";
    std::filesystem::remove(installation.helpers + "/pelox_seed_files");
    EXPECT_EQ(why(own),
              "cannot make your Pelox home " + own + ": pelox-seed-home ended with status 127");
    EXPECT_TRUE(test::exists(own + "/DOSBox.mdl"));
    EXPECT_FALSE(start::isSeeded(own));
    test::copyProgram(PELOX_SEED_FILES, installation.helpers + "/pelox_seed_files");
    EXPECT_EQ(why(own), "seeded");
    startIn(own);
    EXPECT_EQ(controls().Text1.text(), "DOSBox.mdl");
    EXPECT_EQ(controls().File1.path(), own + "/demo");

    std::filesystem::remove(installation.helpers + "/pelox-seed-home");
    EXPECT_TRUE(why(home / "new")
                    .starts_with("cannot make your Pelox home " + home / "new" + ": cannot run "));
}

// Two first starts at once make one home: the second waits for the first's seed and finds it
// made, whichever comes first; neither fails.
TEST_F(InstalledSeed, TwoStartsAtOnceMakeOneHome) {
    const std::string own = home / "data/pelox";
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(own);
        std::string failures[2];
        std::thread starts[2];
        for (int i = 0; i < 2; ++i)
            starts[i] = std::thread([&, i] {
                try {
                    start::seedUsersHome(own, installation);
                } catch (const start::StartError& error) {
                    failures[i] = error.what();
                }
            });
        for (std::thread& start : starts)
            start.join();
        EXPECT_EQ(failures[0], "");
        EXPECT_EQ(failures[1], "");
        EXPECT_TRUE(start::isSeeded(own));
        int models = 0;
        for (const auto& entry : std::filesystem::directory_iterator(own))
            models += entry.path().extension() == ".mdl" ? 1 : 0;
        EXPECT_EQ(models, exampleModels());
    }
}

// While another start holds the lock beside the home, a start waits, and then takes the home
// that start made as it is.
TEST_F(InstalledSeed, AStartWaitsForTheSeedUnderWay) {
    const std::string own = home / "data/pelox";
    std::filesystem::create_directories(own);
    std::optional<platform::HomeLock> other(std::in_place, home / "data");
    ASSERT_TRUE(other->held());
    std::atomic<bool> done{false};
    std::thread second([&] {
        start::seedUsersHome(own, installation);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done);
    EXPECT_TRUE(test::namesIn(own).empty());
    home.write("data/pelox/pelox.ini", "the other start's");
    other.reset();
    second.join();
    EXPECT_EQ(test::namesIn(own), std::vector<std::string>{"pelox.ini"});
    EXPECT_EQ(test::readFile(own + "/pelox.ini"), "the other start's");
}
