/*
 * Exercises the controls without a window: the tests set values directly, count the change signals
 * and read the state back. A rule that runs through them is that a signal follows a real change
 * only, and that a refused value throws ControlError and leaves the earlier state. The folder and
 * file lists work on real temporary folders. When both belong to one Controls they share a scan,
 * so the order in which files are made and lists are asked decides what each shows.
 */
#include "controls/controls.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using pelox::controls::ControlError;
using pelox::test::InFolder;
using pelox::test::TempFolder;

TEST(TextBox, RaisesChangeAtOnceAndOnlyForANewText) {
    pelox::controls::TextBox box;
    std::vector<std::string> seen;
    // Reads the box inside the handler, which shows that the new text is already in place when the
    // signal comes.
    box.change.connect([&] { seen.push_back(box.text()); });
    box.setText("a");
    EXPECT_EQ(seen, std::vector<std::string>{"a"}); // before the setter returned
    box.setText("a");
    box.setText("ab");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab"}));
}

TEST(CheckAndListBoxes, RefuseValuesOutsideTheirRange) {
    pelox::controls::CheckBox check;
    for (int value : {0, 1, 2})
        EXPECT_NO_THROW(check.setValue(value));
    EXPECT_THROW(check.setValue(3), ControlError);
    EXPECT_THROW(check.setValue(-1), ControlError);
    // The last accepted value stays: 3 and -1 were refused without touching it.
    EXPECT_EQ(check.value(), 2);

    pelox::controls::ListBox list;
    list.addItem("one");
    list.addItem("two");
    list.setListIndex(1);
    EXPECT_TRUE(list.selected(1));
    EXPECT_THROW(list.setListIndex(2), ControlError);
    EXPECT_EQ(list.listIndex(), 1);
    // Here -1 means that no entry is current, so it is valid as an index. It names no entry to
    // select, which is why setSelected refuses it below.
    EXPECT_NO_THROW(list.setListIndex(-1));
    EXPECT_THROW(list.setSelected(-1, true), ControlError);
    list.setSelected(0, true);
    // Selecting an entry also makes it current: the index goes from -1 to 0.
    EXPECT_EQ(list.listIndex(), 0);
    list.clear();
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(list.listCount(), 0);
}

TEST(DriveList, SelectsTheVolumeOfAPathAndRaisesChangeOnAMove) {
    TempFolder folder;
    pelox::controls::DriveList drives;
    ASSERT_FALSE(drives.drives().empty());
    int changes = 0;
    drives.change.connect([&] { ++changes; });
    drives.setDrive(folder.path());
    const std::string selected = drives.drive();
    EXPECT_TRUE(folder.path().starts_with(selected));
    drives.setDrive(folder.path());
    // The list may have started on this volume, giving no change, or on another, giving one. The
    // second call with the same path must add none.
    EXPECT_LE(changes, 1);
    EXPECT_THROW(drives.setDrive(""), ControlError);
    EXPECT_THROW(drives.setDrive("D:"), ControlError); // no drive letters here
    EXPECT_EQ(drives.drive(), selected);
}

TEST(FolderList, NumbersSubfoldersOpenFolderAndAncestors) {
    TempFolder folder;
    folder.makeFolder("roms/b");
    folder.makeFolder("roms/A");
    pelox::controls::FolderList dir;
    int changes = 0;
    dir.change.connect([&] { ++changes; });
    dir.setPath(folder / "roms");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dir.listCount(), 2);
    EXPECT_EQ(dir.entry(0), folder / "roms/A");
    EXPECT_EQ(dir.entry(1), folder / "roms/b");
    EXPECT_EQ(dir.entry(-1), folder / "roms");
    EXPECT_EQ(dir.entry(-2), folder.path());
    // Entries from 0 up are subfolders, -1 is the open folder, and lower numbers climb to the
    // root. For /t/x/roms the ancestors are /t/x, /t and /, so the root is entry -3 - 1 = -4, and
    // -5 is out of range.
    EXPECT_EQ(dir.entry(-dir.ancestorCount() - 1),
              std::filesystem::path(folder.path()).root_path().string());
    EXPECT_THROW(dir.entry(2), ControlError);
    EXPECT_THROW(dir.entry(-dir.ancestorCount() - 2), ControlError);

    dir.setListIndex(1); // a highlight moves nothing
    EXPECT_EQ(dir.path(), folder / "roms");
    EXPECT_EQ(changes, 1);
    dir.open(1);
    EXPECT_EQ(dir.path(), folder / "roms/b");
    // Opening a folder renumbers the entries, so the old highlight of 1 must not carry over.
    EXPECT_EQ(dir.listIndex(), -1);
    EXPECT_EQ(changes, 2);

    // Sameness is judged by the folder and not by the spelling: the added "/." raises no change.
    dir.setPath(folder / "roms/b/."); // the same folder again
    EXPECT_EQ(changes, 2);
    EXPECT_THROW(dir.setPath(folder / "none"), ControlError);
    EXPECT_EQ(dir.path(), folder / "roms/b");
}

TEST(FileList, ListsMatchingFilesAndTracksItsCurrentEntry) {
    TempFolder folder;
    for (const char* name : {"game.rom", "GAME.BIN", "readme.txt", "a.Rom"})
        folder.write(name, "");
    pelox::controls::FileList files;
    int pathChanges = 0;
    files.pathChange.connect([&] { ++pathChanges; });
    files.setPath(folder.path());
    files.setPattern("*.ROM;*.BIN");
    // Case is ignored both in matching and in sorting: "a.Rom" fits "*.ROM" and comes before
    // "GAME.BIN". The text file fits neither pattern.
    EXPECT_EQ(files.names(), (std::vector<std::string>{"a.Rom", "GAME.BIN", "game.rom"}));
    EXPECT_EQ(files.fileName(), "");
    files.setListIndex(2);
    EXPECT_EQ(files.fileName(), "game.rom");
    EXPECT_THROW(files.setListIndex(3), ControlError);

    folder.write("new.bin", "");
    EXPECT_EQ(files.listCount(), 3); // not until refreshed
    files.refresh();
    EXPECT_EQ(files.listCount(), 4);
    // The refresh drops the highlight, which was on 2: with "new.bin" added, an old index could
    // point at another file.
    EXPECT_EQ(files.listIndex(), -1);

    // The one signal came from the first setPath. Neither the pattern nor the refresh raised it.
    EXPECT_EQ(pathChanges, 1);
    files.setPath(folder.path());
    EXPECT_EQ(pathChanges, 1);
}

TEST(FileList, StartsInTheCurrentFolderAndSurvivesItsFolderGoing) {
    TempFolder folder;
    const std::string gone = folder.makeFolder("gone");
    folder.write("gone/x.rom", "");
    // Held in an optional so that the test can leave the folder before the end of its scope. It
    // must come before the list, which takes its path from the current folder.
    std::optional<InFolder> in(std::in_place, gone);
    pelox::controls::FileList files;
    EXPECT_EQ(files.path(), gone);
    EXPECT_EQ(files.pattern(), "*.*");
    EXPECT_EQ(files.listCount(), 1);
#ifdef _WIN32
    in.reset(); // Windows removes no folder that a program is in
#endif
    std::filesystem::remove_all(gone);
    EXPECT_THROW(files.refresh(), ControlError);
    EXPECT_THROW(files.setPath(gone), ControlError);
#ifndef _WIN32
    // the current folder gone too: the lists cannot start, and say it in the controls' type
    EXPECT_THROW(pelox::controls::FileList{}, ControlError);
    EXPECT_THROW(pelox::controls::FolderList{}, ControlError);
    EXPECT_THROW(pelox::controls::Controls{}, ControlError);
#endif
}

TEST(FolderScan, SaysAFolderItCannotReadInTheControlsType) {
    TempFolder folder;
    pelox::controls::FolderScan scan;
    EXPECT_THROW(scan.takeFiles(folder / "missing"), ControlError);
    EXPECT_THROW(scan.takeSubfolders(folder / "missing"), ControlError);
    folder.write("a.rom", "");
    // The two failures must not spoil the scan object: the same one still reads a good folder.
    EXPECT_EQ(scan.takeFiles(folder.path()), std::vector<std::string>{"a.rom"});
}

// Dir1 and File1 on one folder read it with one scan: what one list read, the other shows, up
// to a refresh, a new path or a new pattern.
TEST(FolderAndFileList, ShareOneScanOfTheFolderTheyAreOn) {
    TempFolder folder;
    const std::string roms = folder.makeFolder("roms");
    const std::string other = folder.makeFolder("other");
    folder.write("roms/a.rom", "");
    folder.write("roms/b.txt", "");
    folder.makeFolder("roms/sub1");
    pelox::controls::Controls controls;
    auto& dirs = controls.Dir1;
    auto& files = controls.File1;
    files.setPattern("*.ROM");
    files.setPath(roms);
    dirs.setPath(roms);

    EXPECT_EQ(files.listCount(), 1);
    folder.write("roms/x.rom", "");
    folder.makeFolder("roms/sub2");
    // "sub2" exists by now, but the shared scan was taken before it was made and holds only
    // "sub1".
    EXPECT_EQ(dirs.listCount(), 1); // taken from File1's scan

    files.refresh();
    EXPECT_EQ(files.listCount(), 2);
    // File1's refresh saw the folder anew, yet Dir1 keeps showing one subfolder until it is
    // refreshed itself.
    EXPECT_EQ(dirs.listCount(), 1); // a list reads only when it needs to
    folder.write("roms/y.rom", "");
    folder.makeFolder("roms/sub3");
    dirs.refresh();
    EXPECT_EQ(dirs.listCount(), 3);
    // The same the other way round: Dir1 now shows three subfolders, while File1 leaves out
    // "y.rom" until its new pattern makes it look again.
    EXPECT_EQ(files.listCount(), 2);
    files.setPattern("*.ROM;*.TXT");
    EXPECT_EQ(files.names(), (std::vector<std::string>{"a.rom", "b.txt", "x.rom", "y.rom"}));

    // Dir1 reading first keeps File1's part, matched to File1's pattern
    files.setPath(other);
    dirs.setPath(other);
    folder.write("other/o.rom", "");
    // This is where the folder gets read: "o.rom" was made after both setPath calls and still
    // shows up below.
    EXPECT_EQ(dirs.listCount(), 0);
    folder.write("other/p.txt", "");
    // "p.txt" fits the pattern too. It is absent because it was made after Dir1's scan, which
    // File1 uses here.
    EXPECT_EQ(files.names(), (std::vector<std::string>{"o.rom"}));
    files.refresh();
    EXPECT_EQ(files.listCount(), 2);

    // lists on different folders read each their own
    dirs.setPath(roms);
    // Moving Dir1 back must leave File1 on the other folder, as its names after the refresh
    // confirm.
    EXPECT_EQ(dirs.listCount(), 3);
    files.refresh();
    EXPECT_EQ(files.names(), (std::vector<std::string>{"o.rom", "p.txt"}));
}

TEST(FolderAndFileList, CountTheirReadingsAndNotTheirHighlights) {
    TempFolder folder;
    const std::string roms = folder.makeFolder("roms");
    folder.write("roms/a.rom", "");
    folder.makeFolder("roms/sub");
    folder.makeFolder("other");
    pelox::controls::Controls controls;
    auto& dirs = controls.Dir1;
    auto& files = controls.File1;
    files.setPath(roms);
    dirs.setPath(roms);
    struct Step {
        const char* what;
        std::function<void()> act;
        int fileReadings; // how many more
        int folderReadings;
    };
    // The steps run in order on the same controls, so their places matter: "the same path" needs
    // both lists still on roms, and the move to the other folder has to come last.
    const std::vector<Step> steps = {
        {"highlights",
         [&] {
             files.setListIndex(0);
             dirs.setListIndex(0);
             // Highlights the parent folder without opening it, so nothing has to be read.
             dirs.setListIndex(-2);
         },
         0, 0},
        {"the same path",
         [&] {
             files.setPath(roms);
             dirs.setPath(roms);
         },
         0, 0},
        {"a refresh of the file list", [&] { files.refresh(); }, 1, 0},
        {"a refresh of the folder list", [&] { dirs.refresh(); }, 0, 1},
        {"a new pattern", [&] { files.setPattern("*.ROM"); }, 1, 0},
        {"a new path",
         [&] {
             files.setPath(folder / "other");
             dirs.setPath(folder / "other");
         },
         1, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Taken anew before each step, so that only the growth caused by that step is compared. A
        // refresh of one list must add 1 to its own count and 0 to the other's, though they can
        // share a scan.
        const std::uint64_t fileReadings = files.readings();
        const std::uint64_t folderReadings = dirs.readings();
        step.act();
        EXPECT_EQ(files.readings(), fileReadings + step.fileReadings);
        EXPECT_EQ(dirs.readings(), folderReadings + step.folderReadings);
    }
}
