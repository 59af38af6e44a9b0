// A seeded home is ready for GO: the example emulators, DOSBox current and open on the demo.
#include "support/front_end_fixture.h"
#include "support/run_program.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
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

TEST_F(SeedHome, NeverTouchesAFolderThatExists) {
    const std::string existing = home.makeFolder("existing");
    home.write("existing/pelox.ini", "mine");
    ASSERT_EQ(seed(existing).status, 0);
    EXPECT_EQ(test::readFile(existing + "/pelox.ini"), "mine");
    EXPECT_FALSE(test::exists(existing + "/DOSBox.mdl"));
}
