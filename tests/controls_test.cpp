#include "controls/controls.h"
#include "support/reads.h"
#include "support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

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

// A folder read off the host's thread: listed, gone (and where to go instead), or there but
// unreadable.
TEST(ReadFolder, SaysWhatItFoundAndWhereToGoForAFolderGone) {
    TempFolder folder;
    folder.write("roms/a.rom", "");
    folder.write("roms/b.txt", "");
    folder.makeFolder("roms/sub");
    using Outcome = pelox::controls::FolderReading::Outcome;
    const pelox::platform::Pattern pattern("*.ROM");

    const auto listed = pelox::controls::readFolder(folder / "roms", pattern);
    EXPECT_EQ(listed.outcome, Outcome::Listed);
    EXPECT_EQ(listed.listing.files, std::vector<std::string>{"a.rom"});
    EXPECT_EQ(listed.listing.subfolders, std::vector<std::string>{"sub"});

    const auto gone = pelox::controls::readFolder(folder / "roms/gone/deeper", pattern);
    EXPECT_EQ(gone.outcome, Outcome::Gone);
    EXPECT_EQ(gone.nearest, folder / "roms");
    EXPECT_TRUE(gone.listing.files.empty());
    // a file where the folder was is no folder either
    EXPECT_EQ(pelox::controls::readFolder(folder / "roms/a.rom", pattern).nearest, folder / "roms");

#ifndef _WIN32
    const pelox::test::WithoutOverride asAnyUser;
    std::filesystem::permissions(folder / "roms", std::filesystem::perms::owner_exec);
    const auto unreadable = pelox::controls::readFolder(folder / "roms", pattern);
    std::filesystem::permissions(folder / "roms", std::filesystem::perms::owner_all);
    EXPECT_EQ(unreadable.outcome, Outcome::Unreadable);
    EXPECT_TRUE(unreadable.listing.subfolders.empty());
#endif
}

// A list that reads through the reader asks for a read and has no entries until the answer is
// handed over; its path is set at once, and the change raised, as for one read on the spot.
TEST(ReadLists, HaveNoEntriesUntilTheirAnswerIsIn) {
    TempFolder folder;
    folder.write("roms/a.rom", "");
    folder.makeFolder("roms/sub");
    pelox::controls::Controls controls;
    auto& dirs = controls.Dir1;
    auto& files = controls.File1;
    std::vector<std::string> seen;
    dirs.change.connect([&] { seen.push_back(dirs.path()); });
    dirs.setPath(folder / "roms/./sub/..");
    EXPECT_EQ(seen, std::vector<std::string>{folder / "roms"}); // at once, "." and ".." folded
    files.setPath(folder / "roms");
    EXPECT_TRUE(dirs.waiting());
    EXPECT_TRUE(files.waiting());
    EXPECT_EQ(dirs.listCount(), 0);
    EXPECT_EQ(files.listCount(), 0);
    EXPECT_THROW(files.setListIndex(0), ControlError);

    ASSERT_TRUE(pelox::test::finishReads(controls));
    EXPECT_FALSE(dirs.waiting());
    EXPECT_EQ(dirs.names(), std::vector<std::string>{"sub"});
    EXPECT_EQ(files.names(), std::vector<std::string>{"a.rom"});
    EXPECT_EQ(files.shownPath(), folder / "roms");

    // a refresh keeps the entries until the new ones are in; a new path or pattern drops them
    folder.write("roms/b.rom", "");
    files.refresh();
    EXPECT_EQ(files.names(), std::vector<std::string>{"a.rom"});
    EXPECT_TRUE(files.waiting());
    ASSERT_TRUE(pelox::test::finishReads(controls));
    EXPECT_EQ(files.listCount(), 2);
    // an entry chosen meanwhile is the one still chosen when the new names are in
    folder.write("roms/0.rom", "");
    files.refresh();
    files.setListIndex(1);
    EXPECT_EQ(files.fileName(), "b.rom");
    ASSERT_TRUE(pelox::test::finishReads(controls));
    EXPECT_EQ(files.fileName(), "b.rom");
    EXPECT_EQ(files.listIndex(), 2);
    files.setPattern("*.TXT");
    EXPECT_EQ(files.listCount(), 0);
    files.setPath(folder.path());
    EXPECT_EQ(files.shownPath(), folder / "roms"); // until the new answer is in
    EXPECT_THROW(files.setPath(""), ControlError);
}

// A folder opened but not there moves the list to the nearest folder above it that is, and the
// list says which it left; a folder that went after it was shown is left without that word.
TEST(ReadLists, AFolderNotThereMovesTheListToTheNearestFolderLeft) {
    TempFolder folder;
    const std::string roms = folder.makeFolder("roms");
    pelox::controls::Controls controls;
    auto& dirs = controls.Dir1;
    std::vector<std::string> seen;
    dirs.change.connect([&] { seen.push_back(dirs.path() + " <- " + dirs.left()); });
    dirs.setPath(folder / "roms/gone/deeper"); // no throw: whether it is there is for the read
    EXPECT_EQ(dirs.path(), folder / "roms/gone/deeper");
    ASSERT_TRUE(pelox::test::finishReads(controls));
    EXPECT_EQ(seen, (std::vector<std::string>{folder / "roms/gone/deeper <- ",
                                              roms + " <- " + folder / "roms/gone/deeper"}));
    EXPECT_EQ(dirs.ancestorCount() + 1,
              static_cast<int>(pelox::platform::folderChain(roms).size()));

    const std::string inner = folder.makeFolder("roms/inner");
    dirs.setPath(inner);
    ASSERT_TRUE(pelox::test::finishReads(controls));
    std::filesystem::remove(inner);
    seen.clear();
    dirs.refresh();
    ASSERT_TRUE(pelox::test::finishReads(controls));
    EXPECT_EQ(seen, std::vector<std::string>{roms + " <- "});

    // the file list moves on its own when nothing moves it with the folder list
    controls.File1.setPath(folder / "missing");
    ASSERT_TRUE(pelox::test::finishReads(controls));
    EXPECT_EQ(controls.File1.path(), folder.path());
    EXPECT_EQ(controls.File1.left(), folder / "missing");
}

// An answer for a folder or a pattern the list no longer shows changes nothing.
TEST(ReadLists, AnAnswerForAFolderOrPatternLeftMeanwhileIsDropped) {
    TempFolder folder;
    folder.write("a/one.rom", "");
    folder.write("b/two.rom", "");
    folder.write("b/two.txt", "");
    pelox::controls::Controls controls;
    auto& files = controls.File1;
    files.setPath(folder / "a");
    controls.reader.service(); // a's read under way
    files.setPath(folder / "b");
    controls.reader.service(); // b's too
    files.setPattern("*.TXT");
    int updates = 0;
    files.updated.connect([&] { ++updates; });
    ASSERT_TRUE(pelox::test::finishReads(controls));
    EXPECT_EQ(files.names(), std::vector<std::string>{"two.txt"});
    EXPECT_EQ(updates, 1); // the earlier answers were dropped unseen
}

#ifndef _WIN32 // Windows makes no links to folders without special rights
// A folder reached through a link keeps the link's path, and its ancestors are the link's own.
TEST(ReadLists, KeepTheLinkAFolderWasReachedBy) {
    TempFolder folder;
    folder.write("disk/roms/game.rom", "");
    folder.makeFolder("home");
    std::filesystem::create_directory_symlink(folder / "disk/roms", folder / "home/roms");
    pelox::controls::Controls controls;
    controls.Dir1.setPath(folder / "home/roms");
    ASSERT_TRUE(pelox::test::finishReads(controls));
    EXPECT_EQ(controls.Dir1.path(), folder / "home/roms");
    EXPECT_EQ(controls.Dir1.entry(-2), folder / "home");
    controls.Dir1.open(-2);
    EXPECT_EQ(controls.Dir1.path(), folder / "home");
}
#endif

// The reader's own errands: an answer runs on the host's thread at service(), and one that is
// later than its patience is replaced by the impatient answer and then dropped.
TEST(Reader, HandsOverErrandsAndGivesUpOnALateOne) {
    pelox::controls::Reader reader;
    std::vector<std::string> ran;
    const std::thread::id host = std::this_thread::get_id();
    reader.errand([&]() -> pelox::controls::Reader::Answer {
        const bool offHost = std::this_thread::get_id() != host;
        return [&ran, offHost] { ran.push_back(offHost ? "quick, off the host" : "quick"); };
    });
    reader.errand(
        [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return pelox::controls::Reader::Answer([] { FAIL() << "a late answer ran"; });
        },
        std::chrono::milliseconds(50), [&] { ran.push_back("given up"); });
    ASSERT_TRUE(pelox::test::finishReads(reader));
    EXPECT_EQ(ran, (std::vector<std::string>{"quick, off the host", "given up"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    reader.service(); // the late one is dropped
    EXPECT_FALSE(reader.busy());

    // a wait with a limit: the answer, or nothing when it is late
    EXPECT_EQ(pelox::controls::answerWithin<int>(std::chrono::seconds(5), [] { return 7; }), 7);
    EXPECT_EQ(pelox::controls::answerWithin<int>(std::chrono::milliseconds(20),
                                                 [] {
                                                     std::this_thread::sleep_for(
                                                         std::chrono::milliseconds(200));
                                                     return 7;
                                                 }),
              std::nullopt);
}

// Dir1 and File1 on one folder read it with one scan; a list asked alone reads alone.
TEST(FolderAndFileList, ShareOneScanOfTheFolderTheyAreOn) {
    TempFolder folder;
    const std::string roms = folder.makeFolder("roms");
    const std::string other = folder.makeFolder("other");
    folder.write("roms/a.rom", "");
    folder.write("roms/b.txt", "");
    folder.makeFolder("roms/sub1");
    pelox::controls::Controls controls;
    std::atomic<int> scans = 0;
    controls.reader.afterEachRead(
        [&](const std::string&,
            std::chrono::system_clock::time_point) -> pelox::controls::Reader::Answer {
            ++scans;
            return {};
        });
    auto& dirs = controls.Dir1;
    auto& files = controls.File1;
    const auto settle = [&] { ASSERT_TRUE(pelox::test::finishReads(controls)); };
    files.setPattern("*.ROM");
    files.setPath(roms);
    dirs.setPath(roms);
    settle();
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(files.names(), std::vector<std::string>{"a.rom"});
    EXPECT_EQ(dirs.names(), std::vector<std::string>{"sub1"});

    folder.write("roms/x.rom", "");
    folder.makeFolder("roms/sub2");
    files.refresh();
    settle();
    EXPECT_EQ(scans, 2);
    EXPECT_EQ(files.listCount(), 2);
    EXPECT_EQ(dirs.listCount(), 1); // a list reads only when it is asked to
    dirs.refresh();
    files.setPattern("*.ROM;*.TXT");
    settle();
    EXPECT_EQ(scans, 3);
    EXPECT_EQ(dirs.listCount(), 2);
    EXPECT_EQ(files.names(), (std::vector<std::string>{"a.rom", "b.txt", "x.rom"}));

    // lists on different folders read each their own
    dirs.setPath(other);
    files.refresh();
    settle();
    EXPECT_EQ(scans, 5);
    EXPECT_EQ(dirs.listCount(), 0);
    EXPECT_EQ(files.listCount(), 3);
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
    ASSERT_TRUE(pelox::test::finishReads(controls));
    struct Step {
        const char* what;
        std::function<void()> act;
        int fileReadings; // how many more
        int folderReadings;
    };
    const std::vector<Step> steps = {
        {"highlights",
         [&] {
             files.setListIndex(0);
             dirs.setListIndex(0);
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
        const std::uint64_t fileReadings = files.readings();
        const std::uint64_t folderReadings = dirs.readings();
        step.act();
        ASSERT_TRUE(pelox::test::finishReads(controls));
        EXPECT_EQ(files.readings(), fileReadings + step.fileReadings);
        EXPECT_EQ(dirs.readings(), folderReadings + step.folderReadings);
    }
}
