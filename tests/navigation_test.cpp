#include "platform/folders.h"
#include "platform/volumes.h"
#include "support/front_end_fixture.h"

#include <filesystem>
#include <functional>

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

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
        // Does not match the model's rom pattern, so the list of roms/a must come out as one.rom
        // alone.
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
    // The partial paths "/", "/o", "/op" and so on need not exist: the text reaches the state
    // unchecked.
    for (char c : std::string("/opt/emu")) {
        typed += c;
        box.setText(typed);
        EXPECT_EQ(state().EmuDir, typed);
    }
}

TEST_F(Navigation, ChoosingADriveOpensItsCurrentFolder) {
    DriveList& drives = controls().Drive1;
    // The drive that holds the current folder is passed over, since choosing it would not show a
    // move.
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
    // The path picks the drive and nothing more: what opens is the process's current folder, not
    // roms/a.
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

#ifndef _WIN32 // Windows makes no links to folders without special rights
// A folder reached through a link keeps the link's path wherever it is shown or stored, as a
// file manager shows it; only the checks that need the real folder (is it the home already?)
// resolve it. The link's target is on a volume of its own where a mount can be made.
TEST_F(Navigation, LinksAreKeptAsTheUserReachedThem) {
    namespace fs = std::filesystem;
    const std::string disk = home.makeFolder("disk");
    const bool ownMount = geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                          mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                          mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") == 0;
    home.write("disk/roms/game.rom", "");
    fs::create_directory_symlink(disk + "/roms", home / "games");
    const test::TempFolder outside;
    const std::string reached = outside / "pelox"; // the home, by a link
    fs::create_directory_symlink(home.path(), reached);
    home.write("pelox.ini", test::homeFileText(home.path(), " 1 ")); // the real path: the same home
    fs::remove(home / "emu.pxc"); // written anew, from the home as it was reached

    platform::changeFolder(reached); // as a shell in the link starts it
    restartIn(reached);
    controls().Dir1.setPath(reached + "/games");
    settle();
    frontEnd().saveSettings();
    const std::vector<std::string> drives = controls().Drive1.drives();
    struct Case {
        const char* what;
        std::string shown, expected;
    };
    const std::vector<Case> cases = {
        {"the home", controls().File2.path(), reached},
        {"the emulator folder a new emulator starts with", controls().Text4.text(), reached},
        {"the folder list", controls().Dir1.path(), reached + "/games"},
        {"the folder above it", controls().Dir1.entry(-2), reached},
        {"the ROM list", controls().File1.path(), reached + "/games"},
        {"what it lists", controls().File1.names().empty() ? "" : controls().File1.names()[0],
         "game.rom"},
        {"the drive", controls().Drive1.drive(),
         drives[static_cast<std::size_t>(platform::volumeOf(reached, drives))]},
        {"the home file", test::readFile(home / "pelox.ini"), test::homeFileText(reached, " 1 ")},
        {"the settings file", test::readFile(home / "emu.pxc"),
         test::crlf({"**** emu.mdl config file ****", reached, reached + "/games"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, c.expected) << c.what;
    if (ownMount) { // the link's own volume, not that of the disk it leads to
        EXPECT_NE(controls().Drive1.drive(), disk);
    }

    restartIn(reached);
    EXPECT_EQ(controls().Dir1.path(), reached + "/games");
    EXPECT_EQ(controls().File1.names(), std::vector<std::string>{"game.rom"});
    if (ownMount)
        umount2(disk.c_str(), MNT_DETACH);
}
#endif
