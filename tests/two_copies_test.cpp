#include "platform/folders.h"
#include "platform/home_lock.h"
#include "support/front_end_fixture.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace pelox;
using test::readFile;

namespace {

class TwoCopies : public test::FrontEndTest {
protected:
    void writeHandHeld() {
        home.write("Hand Held.mdl",
                   test::modelText({"gb"}, "hh", 1,
                                   {{"Sound", "-s", {}},
                                    {"Size", "", {{"1x", "-1"}, {"2x", "-2"}, {"3x", "-3"}}}}));
    }
};

bool names(const std::string& message, const std::string& what) {
    return message.find(what) != std::string::npos;
}

} // namespace

TEST_F(TwoCopies, TheSecondOnAHomeIsToldAtStartAndTheLockGoesWithTheFirst) {
    startIn(home.path());
    EXPECT_TRUE(host.told.empty());
    {
        test::OtherCopy second(home.path());
        ASSERT_EQ(second.host.told.size(), 1u);
        EXPECT_TRUE(names(second.host.told[0], home.path())) << second.host.told[0];
        EXPECT_TRUE(host.told.empty()); // the first is not told
    }
    restartIn(home.path()); // the first ends; a third start is the only copy
    EXPECT_TRUE(host.told.empty());
}

// What a killed save left beside its files goes at the next start of the copy that holds the
// home; a second copy leaves it, as the first may be writing.
TEST_F(TwoCopies, TheHoldersStartRemovesWhatAKilledSaveLeft) {
    const std::vector<std::string> left = {".pelox.ini.Ab3dEf9hIj0L", ".Hand Held.pxc.Ab3dEf9hIj0L",
                                           ".pelox.cmd.Ab3dEf9hIj0L", ".NEW.PXC.Ab3dEf9hIj0L"};
    const std::string users = ".notes.txt.Ab3dEf9hIj0L";
    writeHandHeld();
    startIn(home.path());
    for (const std::string& name : left)
        home.write(name, "cut off");
    home.write(users, "the user's");
    {
        const test::OtherCopy second(home.path());
        for (const std::string& name : left)
            EXPECT_TRUE(test::exists(home / name)) << name;
    }
    restartIn(home.path());
    for (const std::string& name : left)
        EXPECT_FALSE(test::exists(home / name)) << name;
    EXPECT_EQ(readFile(home / users), "the user's");
}

// pelox.ini moves the first copy on to another folder: that is the home it holds.
TEST_F(TwoCopies, TheLockFollowsTheHomeStartUpEndsIn) {
    const std::string other = home.makeFolder("other");
    const std::string own = home.makeFolder("own");
    home.write("pelox.ini", test::homeFileText(other, " 1 "));
    startIn(home.path());
    ASSERT_EQ(controls().File2.path(), other);
    EXPECT_TRUE(host.told.empty());
    // the first's lock file removed or replaced behind it (where the system lets it be)
    const std::string lockFile = platform::joinPath(other, platform::HomeLock::FileName);
    const auto removeLockFile = [&] {
        std::error_code ignored;
        std::filesystem::remove(lockFile, ignored);
    };
    const auto replaceLockFile = [&] {
        std::error_code ignored;
        std::filesystem::rename(home.write("new lock", ""), lockFile, ignored);
    };
    struct Case {
        const char* what;
        std::string folder;
        bool told;
        std::function<void()> before = {};
    };
    const Case cases[] = {
        {"the folder pelox.ini names", other, true},
        {"the folder that names it", home.path(), true},
        {"a folder of its own", own, false},
        {"the folder pelox.ini names, its lock file removed", other, true, removeLockFile},
        {"the folder pelox.ini names, its lock file replaced", other, true, replaceLockFile},
    };
    for (const Case& c : cases) {
        if (c.before)
            c.before();
        const test::OtherCopy second(c.folder);
        EXPECT_EQ(second.host.told.size(), c.told ? 1u : 0u) << c.what;
    }
}

// The user keeps what the second copy saved: its files stay, and its own next save goes through.
TEST_F(TwoCopies, ASaveAsksAboutWhatTheOtherChangedAndKeepsItWhenTold) {
    writeHandHeld();
    startIn(home.path());
    test::OtherCopy second(home.path());
    second.controls.Check1[0].setValue(1);
    second.frontEnd.saveSettings();
    EXPECT_TRUE(second.host.told.size() == 1u); // only its start
    EXPECT_TRUE(second.host.asked.empty());
    const std::string secondsSettings = readFile(home / "Hand Held.pxc");
    const std::string secondsHomeFile = readFile(home / "pelox.ini");

    controls().List1[1].setListIndex(2);
    host.answer = frontend::Host::ChangedFileAnswer::Keep;
    frontEnd().saveSettings();
    EXPECT_EQ(readFile(home / "Hand Held.pxc"), secondsSettings);
    EXPECT_EQ(readFile(home / "pelox.ini"), secondsHomeFile);
    EXPECT_EQ(host.asked, (std::vector<std::string>{home / "Hand Held.pxc", home / "pelox.ini"}));
    EXPECT_TRUE(host.told.empty());

    // the second's own file is still as it left it: its next save goes through
    second.controls.Check1[1].setValue(1);
    second.frontEnd.saveSettings();
    EXPECT_EQ(second.host.told.size(), 1u);
    EXPECT_TRUE(second.host.asked.empty());
    EXPECT_NE(readFile(home / "Hand Held.pxc"), secondsSettings);
}

// What the front end last saw there was no file at all.
TEST_F(TwoCopies, AFileThatAppearedSinceIsChangedOneStillMissingIsNot) {
#ifdef _WIN32
    GTEST_SKIP() << "a read-only folder there still takes new files";
#endif
    struct Case {
        const char* what;
        const char* appeared; // written by another program, or nothing
        bool asked;
    };
    const Case cases[] = {
        {"still missing", nullptr, false},
        {"appeared", "someone else's\r\n", true},
    };
    writeHandHeld();
    host.answer = frontend::Host::ChangedFileAnswer::Keep;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(home / "Hand Held.pxc");
        std::filesystem::remove(home / "pelox.ini");
        test::makeReadOnly(home.path()); // start-up cannot write the settings file
        startIn(home.path());
        test::makeWritable(home.path());
        ASSERT_FALSE(test::exists(home / "Hand Held.pxc"));
        if (c.appeared)
            home.write("Hand Held.pxc", c.appeared);
        host.asked.clear();
        frontEnd().saveSettings();
        EXPECT_EQ(host.asked, c.asked ? std::vector<std::string>{home / "Hand Held.pxc"}
                                      : std::vector<std::string>{});
        if (c.appeared)
            EXPECT_EQ(readFile(home / "Hand Held.pxc"), c.appeared);
        else
            EXPECT_TRUE(readFile(home / "Hand Held.pxc").starts_with("**** Hand Held.mdl"));
    }
}

// What stops a read or a look at a file reaches the front end's callers in its own type,
// whichever module below refused.
TEST(SeenFiles, SayWhatStopsThemAsTheFrontEndsError) {
    test::TempFolder folder;
    frontend::SeenFiles seen;
    EXPECT_THROW(seen.read(folder.makeFolder("a folder")), frontend::FrontEndError);
    const std::string file = folder.write("a.pxc", "one");
    EXPECT_EQ(seen.read(file), "one");
    EXPECT_FALSE(seen.changedSince(file));
    folder.write("a.pxc", "two");
    EXPECT_TRUE(seen.changedSince(file));
}
