// A seeded home is ready for GO: the example emulators, DOSBox current and open on the demo.
#include "support/front_end_fixture.h"
#include "support/run_program.h"

#include <filesystem>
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
