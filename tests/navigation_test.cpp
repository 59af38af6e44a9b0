#include "platform/folders.h"
#include "platform/volumes.h"
#include "support/front_end_fixture.h"

#include <filesystem>
#include <functional>

using namespace pelox;
using controls::DriveList;
using controls::FolderList;
using controls::TextBox;

namespace {

class Navigation : public test::FrontEndTest {
protected:
    void SetUp() override {
        home.write("emu.mdl", test::modelText({"rom"}, "emu", 1, {}));
        home.makeFolder("roms/b");
        home.makeFolder("roms/a");
        home.write("roms/a/one.rom", "");
        home.write("roms/a/notes.txt", "");
        startIn(home.path());
    }
};

} // namespace

TEST_F(Navigation, OpeningAFolderListsItsRomsButAHighlightMovesNothing) {
    FolderList& dir = controls().Dir1;
    dir.setPath(home / "roms");
    EXPECT_EQ(controls().File1.path(), home / "roms");
    settle();
    dir.setListIndex(0); // roms/a, highlighted only
    EXPECT_EQ(dir.path(), home / "roms");
    EXPECT_EQ(controls().File1.path(), home / "roms");
    dir.open(0);
    EXPECT_EQ(controls().File1.path(), home / "roms/a");
    settle();
    EXPECT_EQ(controls().File1.names(), std::vector<std::string>{"one.rom"});
    dir.open(-3); // back up past roms to the home folder
    EXPECT_EQ(controls().File1.path(), home.path());
}

TEST_F(Navigation, TheEmulatorFolderFollowsEveryKeystroke) {
    TextBox& box = controls().Text4;
    std::string typed;
    for (char c : std::string("/opt/emu")) {
        typed += c;
        box.setText(typed);
        EXPECT_EQ(state().EmuDir, typed);
    }
}

TEST_F(Navigation, ChoosingADriveOpensItsCurrentFolder) {
    DriveList& drives = controls().Drive1;
    const int here = platform::volumeOf(platform::currentFolder(), drives.drives());
    int other = -1;
    for (int i = 0; i < static_cast<int>(drives.drives().size()); ++i) {
        if (i != here && platform::isFolder(drives.drives()[static_cast<std::size_t>(i)]))
            other = i;
    }
    if (other < 0)
        GTEST_SKIP() << "this machine has one volume only";
    const std::string otherRoot = drives.drives()[static_cast<std::size_t>(other)];
    drives.setDrive(otherRoot);
    EXPECT_EQ(controls().Dir1.path(), platform::canonicalFolder(otherRoot)); // not our folder
    EXPECT_EQ(controls().File1.path(), controls().Dir1.path());
    drives.setDrive(home / "roms/a");
    EXPECT_EQ(controls().Dir1.path(), home.path()); // the current folder lies on this drive
    EXPECT_EQ(controls().File1.path(), home.path());
}

// Save never stores a folder that is gone: the nearest one above it that is still there opens
// first. A ROM folder the load could not open (a drive not plugged in) is kept as it was.
TEST_F(Navigation, ARomFolderRenamedOrRemovedIsNotSavedUnderItsGoneName) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void()> befall;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"the open folder renamed", [&] { fs::rename(home / "roms/a", home / "roms/c"); },
         home / "roms"},
        {"a folder above it renamed", [&] { fs::rename(home / "roms", home / "games"); },
         home.path()},
        {"a folder above it removed", [&] { fs::remove_all(home / "roms"); }, home.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* folder : {"roms", "games"})
            fs::remove_all(home / folder);
        home.write("roms/a/one.rom", "");
        controls().Dir1.setPath(home / "roms/a");
        c.befall();
        frontEnd().saveSettings();
        EXPECT_EQ(test::readFile(home / "emu.pxc"),
                  test::crlf({"**** emu.mdl config file ****", home.path(), c.stored}));
        EXPECT_EQ(controls().Dir1.path(), c.stored);
        EXPECT_EQ(controls().File1.path(), c.stored);
    }

    home.write("emu.pxc", test::crlf({"h", home.path(), home / "unplugged"}));
    restartIn(home.path());
    frontEnd().saveSettings();
    EXPECT_EQ(test::readFile(home / "emu.pxc"),
              test::crlf({"**** emu.mdl config file ****", home.path(), home / "unplugged"}));
}
