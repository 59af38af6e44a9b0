// What only Windows has: drive letters, backslashes, the launcher's .exe, the C runtime's
// argument parsing.

#include "platform/folders.h"
#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/process.h"
#include "platform/safe_write.h"
#include "platform/texts.h"
#include "platform/volumes.h"
#include "platform/wildcard.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <windows.h>

using namespace pelox::platform;
using pelox::test::readFile;
using pelox::test::TempFolder;

namespace {

TEST(WindowsPaths, BackslashesAndDriveRoots) {
    struct Case {
        std::string path, folder, last;
        std::vector<std::string> chain;
    };
    const Case cases[] = {
        {"C:\\", "C:\\", "", {"C:\\"}},
        {"C:\\roms", "C:\\", "roms", {"C:\\", "C:\\roms"}},
        {"C:\\roms\\MY GAME", "C:\\roms", "MY GAME", {"C:\\", "C:\\roms", "C:\\roms\\MY GAME"}},
        {"d:/roms/gb", "d:/roms", "gb", {"d:/", "d:/roms", "d:/roms/gb"}},
        {"C:\\roms/mixed", "C:\\roms", "mixed", {"C:\\", "C:\\roms", "C:\\roms/mixed"}},
        {"game.rom", "", "game.rom", {"game.rom"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(lastComponent(c.path), c.last) << c.path;
        EXPECT_EQ(folderChain(c.path), c.chain) << c.path;
    }
    EXPECT_EQ(joinPath("C:\\", "x"), "C:\\x");
    EXPECT_EQ(joinPath("C:\\roms", "x"), "C:\\roms\\x");
    EXPECT_EQ(joinPath("C:/roms/", "x"), "C:/roms/x");
    EXPECT_EQ(joinPath("", "x"), "\\x");
}

TEST(WindowsVolumes, TheDriveListHoldsDriveRoots) {
    const std::vector<std::string> volumes = mountedVolumes();
    ASSERT_FALSE(volumes.empty());
    for (const std::string& root : volumes) {
        ASSERT_EQ(root.size(), 3u) << root;
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(root[0]))) << root;
        EXPECT_EQ(root.substr(1), ":\\") << root;
        EXPECT_EQ(driveTextOf(root), root.substr(0, 2));
        EXPECT_EQ(driveTextOf(root + "roms\\gb"), root.substr(0, 2));
    }
    EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end(),
                               [](const auto& a, const auto& b) { return lessNoCase(a, b); }));
    const std::string system =
        toUpper(std::filesystem::temp_directory_path().string().substr(0, 3));
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), system), volumes.end()) << system;

    const std::vector<std::string> table = {"C:\\", "D:\\"};
    EXPECT_EQ(volumeOf("c:\\windows", table), 0);
    EXPECT_EQ(volumeOf("D:\\roms", table), 1);
    EXPECT_EQ(volumeOf("E:\\roms", table), -1);
    EXPECT_EQ(volumeOf("d:", table), 1); // a bare drive, as the drive list is given one
    EXPECT_EQ(volumeOf("D", table), -1);
}

// A drive letter that comes or goes is told once; nothing is told while the letters stay.
TEST(WindowsVolumes, ADriveLetterThatComesOrGoesIsToldOnce) {
    VolumeChanges changes;
    EXPECT_EQ(changes.descriptor(), -1);
    EXPECT_FALSE(changes.changed());
    const DWORD used = GetLogicalDrives();
    char letter = 'Z';
    while (letter > 'D' && (used & (1u << (letter - 'A'))) != 0)
        --letter;
    const std::string drive = std::string(1, letter) + ":";
    TempFolder folder;
    if (!DefineDosDeviceA(0, drive.c_str(), folder.path().c_str()))
        GTEST_SKIP() << "no drive letter can be made here";
    EXPECT_TRUE(changes.changed());
    EXPECT_FALSE(changes.changed());
    DefineDosDeviceA(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
    EXPECT_TRUE(changes.changed());
    EXPECT_FALSE(changes.changed());
}

TEST(WindowsTexts, LauncherAndTemporaryFolder) {
    EXPECT_EQ(launcherFileName(), "vaskit.exe");
    const std::string temporary = temporaryFolderText();
    EXPECT_TRUE(temporary.ends_with("\\peloxtmp")) << temporary;
    std::string userTemp = std::filesystem::temp_directory_path().string();
    while (userTemp.ends_with('\\') || userTemp.ends_with('/'))
        userTemp.pop_back();
    EXPECT_TRUE(equalsNoCase(folderOf(temporary), userTemp)) << temporary << " " << userTemp;
}

TEST(WindowsFolders, NamesIgnoreCase) {
    TempFolder folder;
    folder.write("Great Adventure.ROM", "");
    folder.makeFolder("Roms");
    EXPECT_TRUE(isFile(folder / "great adventure.rom"));
    EXPECT_TRUE(isFolder(folder / "ROMS"));
    EXPECT_EQ(findNameNoCase(folder.path(), "GREAT ADVENTURE.rom"), "Great Adventure.ROM");
    EXPECT_EQ(findNameNoCase(folder.path(), "roms"), "Roms");
    EXPECT_EQ(listFiles(folder.path(), Pattern("*.rom")),
              (std::vector<std::string>{"Great Adventure.ROM"}));
    // a folder named in another case is the same folder, as the system gives it back
    EXPECT_TRUE(equalsNoCase(canonicalFolder(folder / "ROMS"), folder / "Roms"));
}

// Every listing takes a link as what it leads to, and one that leads nowhere as neither file nor
// folder, as isFile and isFolder do.
TEST(WindowsFolders, EveryListingTakesALinkAsWhatItLeadsTo) {
    TempFolder folder;
    folder.write("game.rom", "");
    folder.makeFolder("roms");
    // Wine says yes and makes nothing: a link counts once the system lists it as one
    const auto link = [&](const char* name, const char* target, DWORD kind) {
        const std::wstring from = std::filesystem::path(folder / name).wstring();
        const std::wstring to = std::filesystem::path(folder / target).wstring();
        CreateSymbolicLinkW(from.c_str(), to.c_str(),
                            kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
        const DWORD attributes = GetFileAttributesW(from.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    };
    if (!link("link.rom", "game.rom", 0) || !link("linked", "roms", SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        !link("gone.rom", "none.rom", 0))
        GTEST_SKIP() << "no links here without a privilege";

    const Pattern roms("*.rom");
    EXPECT_EQ(listFiles(folder.path(), roms), (std::vector<std::string>{"game.rom", "link.rom"}));
    EXPECT_EQ(listSubfolders(folder.path()), (std::vector<std::string>{"linked", "roms"}));
    const FolderListing both = listFolder(folder.path(), roms);
    EXPECT_EQ(both.files, listFiles(folder.path(), roms));
    EXPECT_EQ(both.subfolders, listSubfolders(folder.path()));
    std::vector<std::string> seen;
    scanFolder(folder.path(), [&](const FolderEntry& entry) {
        const std::string path = folder / std::string(entry.name());
        EXPECT_EQ(entry.isFile(), isFile(path)) << path;
        EXPECT_EQ(entry.isFolder(), isFolder(path)) << path;
        seen.emplace_back(entry.name());
    });
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen,
              (std::vector<std::string>{"game.rom", "gone.rom", "link.rom", "linked", "roms"}));
}

TEST(WindowsSafeWrite, ReplacesAnExistingFileWhole) {
    TempFolder folder;
    const std::string path = folder.write("pelox.ini", std::string(100000, 'o'));
    replaceFile(path, "new");
    EXPECT_EQ(readFile(path), "new");
    replaceFile(folder / "PELOX.INI", "again"); // the same file in another case
    EXPECT_EQ(readFile(path), "again");
    const pelox::test::InFolder inside(folder.path());
    replaceFile("pelox.ini", "relative");
    EXPECT_EQ(readFile(path), "relative");
    // no temporary file is left beside it
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"pelox.ini"}));
}

// How runWatched hands the arguments over is tested through vaskit (vaskit_windows_test).
TEST(WindowsRunWatched, SaysWhyItCouldNotRun) {
    TempFolder folder;
    const auto why = [](const std::string& program, const std::string& where) {
        bool started = false;
        try {
            RunWatch watch;
            watch.started = [&] { started = true; };
            runWatched(program, {}, where, {}, watch);
        } catch (const PlatformError& error) {
            EXPECT_FALSE(started);
            return std::string(error.what());
        }
        return std::string("ran");
    };
    EXPECT_TRUE(why(folder / "missing.exe", folder.path()).starts_with("cannot run"));
    EXPECT_TRUE(why(RECORD_ARGS_PATH, folder / "gone").starts_with("cannot change to the folder"));
}

} // namespace
