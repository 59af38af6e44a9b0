// What only Windows has: drive letters, backslashes, the launcher's .exe, the C runtime's
// argument parsing.

#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/home_lock.h"
#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/private_files.h"
#include "platform/process.h"
#include "platform/safe_write.h"
#include "platform/small_file.h"
#include "platform/text_encoding.h"
#include "platform/texts.h"
#include "platform/volumes.h"
#include "platform/wildcard.h"
#include "support/refusal.h"
#include "support/temp_folder.h"

#include <aclapi.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sddl.h>
#include <windows.h>

using namespace pelox::platform;
using pelox::test::pathOf;
using pelox::test::readFile;
using pelox::test::refusalOf;
using pelox::test::repeated;
using pelox::test::TempFolder;
using pelox::test::withPath;

namespace {

TEST(WindowsPaths, BackslashesAndDriveRoots) {
    struct Case {
        std::string path, folder, last;
        // From the root down to the path itself: C:\roms\MY GAME gives C:\, then C:\roms, then the
        // whole path. A bare file name gives just that name.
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
        // Asserted, not just expected, because the checks below take the text apart by position.
        ASSERT_EQ(root.size(), 3u) << root;
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(root[0]))) << root;
        EXPECT_EQ(root.substr(1), ":\\") << root;
        EXPECT_EQ(driveTextOf(root), root.substr(0, 2));
        EXPECT_EQ(driveTextOf(root + "roms\\gb"), root.substr(0, 2));
    }
    EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end(),
                               [](const auto& a, const auto& b) { return lessNoCase(a, b); }));
    // The temporary folder lies on a mounted drive, so its first three characters are a root that
    // has to be in the list. They are put in upper case because std::find compares exactly.
    const std::string system =
        toUpper(std::filesystem::temp_directory_path().string().substr(0, 3));
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), system), volumes.end()) << system;

    // A fixed table keeps the expected indexes independent of the drives of this machine. The
    // result is the position in the table, found without regard to case, or -1 for a drive that is
    // not in it.
    const std::vector<std::string> table = {"C:\\", "D:\\"};
    EXPECT_EQ(volumeOf("c:\\windows", table), 0);
    EXPECT_EQ(volumeOf("D:\\roms", table), 1);
    EXPECT_EQ(volumeOf("E:\\roms", table), -1);
    EXPECT_EQ(volumeOf("d:", table), 1); // a bare drive, as the drive list is given one
    // Without its colon a letter does not count as a drive, though D: alone does.
    EXPECT_EQ(volumeOf("D", table), -1);
}

// A drive letter that comes or goes is told once; nothing is told while the letters stay.
TEST(WindowsVolumes, ADriveLetterThatComesOrGoesIsToldOnce) {
    VolumeChanges changes;
    // There is no descriptor to wait on here; a change is learnt by calling changed(). The letters
    // present at the start are not news, so the first call says no.
    EXPECT_EQ(changes.descriptor(), -1);
    EXPECT_FALSE(changes.changed());
    // Bit 0 stands for A, so Z is bit 25. The search runs down from Z to the first letter whose
    // bit is clear and goes no lower than D.
    const DWORD used = GetLogicalDrives();
    char letter = 'Z';
    while (letter > 'D' && (used & (1u << (letter - 'A'))) != 0)
        --letter;
    const std::string drive = std::string(1, letter) + ":";
    TempFolder folder;
    // Lets the letter stand for the temporary folder, so a drive appears without any real disk.
    if (!DefineDosDeviceA(0, drive.c_str(), folder.path().c_str()))
        GTEST_SKIP() << "no drive letter can be made here";
    EXPECT_TRUE(changes.changed());
    EXPECT_FALSE(changes.changed());
    // The mapping does not belong to the test's scope and would go on pointing at a deleted
    // folder. The checks before it are EXPECTs, so a failed one does not keep the test from
    // getting here.
    DefineDosDeviceA(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
    EXPECT_TRUE(changes.changed());
    EXPECT_FALSE(changes.changed());
}

TEST(WindowsTexts, LauncherAndTemporaryFolder) {
    EXPECT_EQ(launcherFileName(), "vaskit.exe");
    const std::string temporary = temporaryFolderText();
    EXPECT_TRUE(temporary.ends_with("\\peloxtmp")) << temporary;
    std::string userTemp = std::filesystem::temp_directory_path().string();
    // The standard library may give the folder with a slash at its end, while folderOf gives it
    // without one.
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
    // The search ignores case, but the answer is the name as it is stored on disk, not as it was
    // asked for.
    EXPECT_EQ(findNameNoCase(folder.path(), "GREAT ADVENTURE.rom"), "Great Adventure.ROM");
    EXPECT_EQ(findNameNoCase(folder.path(), "roms"), "Roms");
    // The pattern ignores case too: *.rom finds a file that ends in .ROM.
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
        // The flag lets a user without the link privilege make links where developer mode is on.
        // The result is not looked at here; the attributes read next decide.
        CreateSymbolicLinkW(from.c_str(), to.c_str(),
                            kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
        // This reads the attributes of the link itself and not of its target, so gone.rom counts
        // as made although it leads nowhere.
        const DWORD attributes = GetFileAttributesW(from.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    };
    // One link to a file, one to a folder and one to nothing. Windows stores in the link whether
    // it is for a folder, hence the extra flag for the second.
    if (!link("link.rom", "game.rom", 0) || !link("linked", "roms", SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        !link("gone.rom", "none.rom", 0))
        GTEST_SKIP() << "no links here without a privilege";

    const Pattern roms("*.rom");
    // gone.rom matches the pattern too and is left out only because its target does not exist.
    EXPECT_EQ(listFiles(folder.path(), roms), (std::vector<std::string>{"game.rom", "link.rom"}));
    EXPECT_EQ(listSubfolders(folder.path()), (std::vector<std::string>{"linked", "roms"}));
    // One call that gives both lists has to agree with the two calls that give one each.
    const FolderListing both = listFolder(folder.path(), roms);
    EXPECT_EQ(both.files, listFiles(folder.path(), roms));
    EXPECT_EQ(both.subfolders, listSubfolders(folder.path()));
    std::vector<std::string> seen;
    // Unlike the lists, the scan also hands over the link that leads nowhere, as an entry that is
    // neither file nor folder. The callback compares its answers with those for the full path.
    scanFolder(folder.path(), [&](const FolderEntry& entry) {
        const std::string path = folder / std::string(entry.name());
        EXPECT_EQ(entry.isFile(), isFile(path)) << path;
        EXPECT_EQ(entry.isFolder(), isFolder(path)) << path;
        seen.emplace_back(entry.name());
    });
    // Sorted first, so the test does not depend on the order in which the system lists the
    // entries.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen,
              (std::vector<std::string>{"game.rom", "gone.rom", "link.rom", "linked", "roms"}));
}

TEST(WindowsSafeWrite, ReplacesAnExistingFileWhole) {
    TempFolder folder;
    // The old content is far longer than the new, so old bytes left behind the three new ones
    // would show up in the comparison.
    const std::string path = folder.write("pelox.ini", std::string(100000, 'o'));
    replaceFile(path, "new");
    EXPECT_EQ(readFile(path), "new");
    replaceFile(folder / "PELOX.INI", "again"); // the same file in another case
    EXPECT_EQ(readFile(path), "again");
    // Makes the folder the current one, so that a name without a folder part is replaced too. It
    // is declared after the temporary folder and therefore goes before it; Windows does not remove
    // a folder that is some process's current one.
    const pelox::test::InFolder inside(folder.path());
    replaceFile("pelox.ini", "relative");
    EXPECT_EQ(readFile(path), "relative");
    // no temporary file is left beside it
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"pelox.ini"}));
}

// Gives path the access list that rules say (the system's own notation), as another program
// with the right to could.
void setRules(const std::string& path, const wchar_t* rules) {
    // The conversion allocates the descriptor, and acl only points into it. It may be freed only
    // after the list has been set.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(rules, SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted);
    // A copy that can be written to, because the call below takes a pointer to non-const text.
    std::wstring name = std::filesystem::path(path).wstring();
    // PROTECTED keeps out entries inherited from the parent folder, so the path ends up with
    // exactly the rules given.
    EXPECT_EQ(SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, acl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(descriptor);
}

// The access lists stand for the rights bits: a folder others can write, or one whose entries
// they can remove on the way, is refused; nothing is made in a refused one.
TEST(WindowsPrivateFolder, RefusesAFolderOthersCanWriteOrSwap) {
    // A protected list with one entry: it allows full file access to everyone, and files and
    // folders made inside inherit it.
    const wchar_t* everyone = L"D:P(A;OICI;FA;;;WD)";
    struct Case {
        const char* what;
        std::function<std::string(const TempFolder&)> make;
        // A part of the expected message, where {} stands for the path of the case's own tree.
        std::string refusal; // "" when it is used
    };
    const std::vector<Case> cases = {
        {"a folder everyone can write",
         [&](const TempFolder& tree) {
             const std::string folder = tree.makeFolder("tmp");
             // The rights are opened on the folder itself, which already exists when it is tried.
             setRules(folder, everyone);
             return folder;
         },
         "can be written by other users"},
        {"a parent whose entries everyone can remove",
         [&](const TempFolder& tree) {
             // Only the parent is made and opened up. tmp does not exist yet, so the refusal has
             // to come from looking at the folders above it.
             setRules(tree.makeFolder("open"), everyone);
             return tree / "open\\tmp";
         },
         "lies in {}\\open, whose entries other users can remove"},
        {"missing folders on the way", [](const TempFolder& tree) { return tree / "a\\b\\tmp"; },
         ""},
        {"a file", [](const TempFolder& tree) { return tree.write("tmp", ""); }, "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case, so that the access list of one cannot influence the next.
        const TempFolder tree;
        const std::string folder = c.make(tree);
        const std::string refusal = withPath(c.refusal, tree.path());
        // The braces matter: with parentheses the statement would declare a variable called
        // folder. The object is a temporary, so the folder is no longer held when the checks below
        // run.
        const std::string refused = refusalOf([&] { PrivateFolder{folder}; });
        if (refusal.empty()) {
            EXPECT_EQ(refused, "");
            // The folders that were missing on the way have been made along with the last one.
            EXPECT_TRUE(isFolder(folder));
            continue;
        }
        EXPECT_NE(refused.find(refusal), std::string::npos) << refused;
        EXPECT_FALSE(pelox::test::exists(folder + "\\vaskit.log"));
    }
}

// While it is held the folder stays where it is; the log and the run folders are made in it.
TEST(WindowsPrivateFolder, HoldsItsFolderAndMakesEverythingInIt) {
    TempFolder tree;
    const std::string folder = tree / "tmp";
    const PrivateFolder opened(folder);
    // The target lies in the same tree, so nothing but the hold on the folder stands in the way of
    // the move.
    EXPECT_FALSE(MoveFileExW(std::filesystem::path(folder).wstring().c_str(),
                             std::filesystem::path(tree / "moved").wstring().c_str(), 0));

    // The size is checked before a line is added, not after. "one" and its line break make 4
    // bytes, yet they stay in vaskit.log until the next call finds the file past 3.
    opened.appendLine("vaskit.log", "one", 3);
    opened.appendLine("vaskit.log", "two", 3); // past 3 bytes: moved aside first
    EXPECT_EQ(readFile(folder + "\\vaskit.log.1"), "one\n");
    EXPECT_EQ(readFile(folder + "\\vaskit.log"), "two\n");

    // an old run folder goes; a fresh one and a user's folder of a like name stay
    const auto runFolder = [&](const char* name, std::initializer_list<const char*> files,
                               bool aged) {
        const std::string made = tree.makeFolder("tmp\\" + std::string(name));
        for (const char* file : files)
            tree.write("tmp\\" + std::string(name) + "\\" + file, "old");
        // Done after the files are written, since making a file in a folder renews the folder's
        // last write time.
        if (aged) {
            // CreateFileW opens a folder only with the backup flag, and the right to write
            // attributes is enough to set a time.
            const HANDLE handle = CreateFileW(std::filesystem::path(made).wstring().c_str(),
                                              FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            FILETIME longAgo{0, 0x01D00000}; // 2014
            // Only the last write time is changed. The creation time stays at the present, so the
            // old folder can go only if its age is judged by the last write.
            EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &longAgo));
            CloseHandle(handle);
        }
        return made;
    };
    const std::string old = runFolder("pelox-run-Ab3dE9", {"RUN.ROM"}, true);
    const std::string fresh = runFolder("pelox-run-Fresh1", {"RUN.ROM"}, false);
    // As old as the first one, so the additional NOTES.TXT is what keeps it.
    const std::string users = runFolder("pelox-run-TwoIn1", {"RUN.ROM", "NOTES.TXT"}, true);
    const std::string rom = tree.write("game.rom", std::string(100000, 'r'));
    // This call makes the new run folder and also sweeps away old ones, so the three folders above
    // have to exist before it.
    const std::string made = opened.makeLinkFolder("pelox-run-", "RUN.ROM", rom, 3600);
    EXPECT_EQ(folderOf(made), folder);
    EXPECT_EQ(readFile(made + "\\RUN.ROM"), readFile(rom));
    EXPECT_FALSE(pelox::test::exists(old));
    EXPECT_TRUE(pelox::test::exists(fresh + "\\RUN.ROM"));
    EXPECT_TRUE(pelox::test::exists(users + "\\NOTES.TXT"));
}

// The lock file cannot be removed behind its holder, and a link in its place is refused and
// never made through.
TEST(WindowsHomeLock, TheFileStaysWhileHeldAndALinkIsRefused) {
    TempFolder folder;
    const std::wstring file = std::filesystem::path(folder / HomeLock::FileName).wstring();
    {
        // The inner scope ends the hold, which the deletion after it depends on.
        const HomeLock first(folder.path());
        ASSERT_TRUE(first.held());
        EXPECT_FALSE(DeleteFileW(file.c_str()));
        // A second lock on a folder that is held does not throw; it is made and says that it does
        // not hold. This is so even within one process.
        EXPECT_FALSE(HomeLock(folder.path()).held());
    }
    // Releasing the lock leaves its file in place. It has to go here, so that a link can take its
    // name.
    ASSERT_TRUE(DeleteFileW(file.c_str()));
    const std::wstring target = std::filesystem::path(folder / "made").wstring();
    // The target does not exist, so a lock file created through the link would appear as "made",
    // which the last check looks for.
    CreateSymbolicLinkW(file.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "no links here without a privilege";
    // A link is an error and throws, unlike a lock that is merely taken.
    EXPECT_THROW(HomeLock{folder.path()}, PlatformError);
    EXPECT_FALSE(pelox::test::exists(folder / "made"));
}

// How runWatched hands the arguments over is tested through vaskit (vaskit_windows_test).
TEST(WindowsRunWatched, SaysWhyItCouldNotRun) {
    TempFolder folder;
    const auto why = [](const std::string& program, const std::string& where,
                        const std::vector<std::string>& arguments = {}) {
        bool started = false;
        try {
            RunWatch watch;
            // Set when the program is reported as started, which must not happen in a run that
            // fails.
            watch.started = [&] { started = true; };
            runWatched(program, arguments, where, {}, watch);
        } catch (const PlatformError& error) {
            EXPECT_FALSE(started);
            return std::string(error.what());
        }
        // If nothing is thrown this text comes back, and it fails the comparisons below, which all
        // expect "cannot".
        return std::string("ran");
    };
    // First the program is missing and the folder is there; then only the folder is wrong, and the
    // message says which.
    EXPECT_TRUE(why(folder / "missing.exe", folder.path()).starts_with("cannot run"));
    EXPECT_TRUE(why(RECORD_ARGS_PATH, folder / "gone").starts_with("cannot change to the folder"));
    // A batch file is run by cmd.exe, which expands %PATH% even between quotes. The argument is
    // therefore refused and named in the message, while "ok" before it passes.
    const std::string batch = folder.write("run.bat", "@exit 0\r\n");
    EXPECT_EQ(why(batch, folder.path(), {"ok", "%PATH%"}),
              "cannot run " + batch +
                  ": the argument \"%PATH%\" holds a %, which cmd.exe would expand");
    // The file exists, and no arguments are given, so its own path is the only thing to refuse.
    // The slash binds tighter than the plus signs, so the path is joined before the text is put
    // together.
    EXPECT_EQ(why(folder.write("100%.cmd", ""), folder.path()),
              "cannot run " + folder / "100%.cmd" +
                  ": the batch file's path holds a %, which cmd.exe would expand");
}

// Names beyond ASCII, of the Basic Multilingual Plane and beyond it, reach every call whole,
// and so do paths past MAX_PATH.
TEST(WindowsNames, EveryCallTakesAndGivesNamesWhole) {
    TempFolder root;
    const std::string deep = std::string(120, 'd') + "\\" + std::string(120, 'e');
    for (const std::string& name : std::vector<std::string>{"Café Ünïcode", "日本語のゲーム",
                                                            "Game 🎮 𝄞", deep + "\\Noël 日本"}) {
        SCOPED_TRACE(name);
        const std::string folder = root / name;
        makeOwnFolders(folder);
        EXPECT_TRUE(isFolder(folder));
        EXPECT_EQ(canonicalFolder(folder), folder);
        const std::string file = joinPath(folder, "Pokémon 🎲.rom");
        replaceFile(file, "rom");
        replaceFile(file, "rom again"); // over the old one
        EXPECT_TRUE(isFile(file));
        EXPECT_EQ(readSmallFile(file, 100), "rom again");
        std::ifstream stream(fileSystemPath(file), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), "rom again");
        EXPECT_EQ(listFiles(folder, Pattern("*.ROM")), std::vector<std::string>{"Pokémon 🎲.rom"});
        const std::vector<std::string> beside = listSubfolders(folderOf(folder));
        EXPECT_NE(std::find(beside.begin(), beside.end(), lastComponent(name)), beside.end());
        EXPECT_EQ(findNameNoCase(folder, "POKéMON 🎲.ROM"), "Pokémon 🎲.rom");
        EXPECT_TRUE(HomeLock(folder).held());
        EXPECT_TRUE(isWholeName(file));
    }
    const pelox::test::InFolder inside(root / "Game 🎮 𝄞");
    EXPECT_EQ(currentFolder(), root / "Game 🎮 𝄞");
    changeFolder(root / "日本語のゲーム");
    EXPECT_EQ(currentFolder(), root / "日本語のゲーム");
}

// NTFS lets a name hold an unpaired surrogate, which no UTF-8 can carry: it is listed with
// U+FFFD in its place, and such a name is known to be no whole name.
TEST(WindowsNames, AHalfOfASurrogatePairIsShownAsTheReplacementCharacter) {
    TempFolder folder;
    const std::wstring wide = pathOf(folder.path()).wstring() + L"\\half \xD83C.rom";
    const HANDLE made = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "this file system takes no such name";
    CloseHandle(made);
    const std::vector<std::string> names = listFiles(folder.path(), Pattern("*.rom"));
    ASSERT_EQ(names, std::vector<std::string>{"half \xEF\xBF\xBD.rom"});
    EXPECT_FALSE(isWholeName(folder / names.front()));
    EXPECT_FALSE(isFile(folder / names.front())); // it names another file, which is not there
}

// What a file holds is UTF-8 when it is; else it was written in the ANSI code page of older
// days, and is read back as the characters that code page gave those bytes.
TEST(WindowsNames, AFileOfOlderDaysIsReadInTheAnsiCodePage) {
    for (const std::string utf8 : {"", "plain", "Café", "日本語", "🎮 𝄞"})
        EXPECT_EQ(textFromFile(utf8), utf8);
    for (const std::string name : {"C:\\Jeux\\Café", "Noël à Zürich"}) {
        const std::string ansi = pelox::test::inAnsiCodePage(name);
        if (ansi.empty() || ansi == name)
            continue; // this code page has no other form for it
        EXPECT_EQ(textFromFile(ansi), name);
    }
    // bytes that are no UTF-8 and that the code page cannot give either still come back as
    // UTF-8, which is all the program writes
    const std::string read = textFromFile("\xC0\xAF \xED\xA0\x80 \xFF");
    EXPECT_NE(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, read.data(),
                                  static_cast<int>(read.size()), nullptr, 0),
              0)
        << read;
}

// The environment, the temporary folder in it and the arguments reach the program as UTF-8.
TEST(WindowsNames, TheEnvironmentAndTheTemporaryFolderAreUtf8) {
    TempFolder folder;
    const std::string temporary = folder.makeFolder("Temp Zoë 日本");
    const std::optional<std::string> was = environmentVariable("TMP");
    SetEnvironmentVariableW(L"TMP", pathOf(temporary).c_str());
    EXPECT_EQ(environmentVariable("TMP"), temporary);
    EXPECT_EQ(temporaryFolderText(), temporary + "\\peloxtmp");
    SetEnvironmentVariableW(L"TMP", was ? pathOf(*was).c_str() : nullptr);
    SetEnvironmentVariableW(L"PELOX_EMPTY_TEST", L"");
    EXPECT_EQ(environmentVariable("PELOX_EMPTY_TEST"), "");
    SetEnvironmentVariableW(L"PELOX_EMPTY_TEST", nullptr);
    EXPECT_FALSE(environmentVariable("PELOX_EMPTY_TEST"));
}

// A program starts in a folder no longer than Windows takes for a current folder; past that it
// is refused with the reason, before anything ran.
TEST(WindowsRunWatched, RefusesAWorkingFolderLongerThanWindowsTakes) {
    TempFolder root;
    const std::string deep = root / (std::string(130, 'd') + "\\" + repeated("é", 100));
    makeOwnFolders(deep);
    try {
        runWatched(RECORD_ARGS_PATH, {}, deep, {}, {});
        ADD_FAILURE() << "it ran";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("Windows starts no program in a folder of more than 258"),
                  std::string::npos)
            << error.what();
    }
}

// The names come from the process's own PATHEXT, whatever its case.
TEST(WindowsProgramNames, FollowThePathextOfTheEnvironment) {
    const char* was = std::getenv("PATHEXT");
    // Copied, because the pointer from getenv need not stay valid once the variable is changed.
    const std::string saved = was ? was : "";
    _putenv_s("PATHEXT", ".vbs;.Cmd;.js;.exe");
    // The names follow the order and the spelling in the variable. The entries .vbs and .js yield
    // none.
    EXPECT_EQ(programNames("record"), (std::vector<std::string>{"record.Cmd", "record.exe"}));
    // A name that already ends in a program extension is taken as it is, even though .BAT is not
    // in the variable at this point.
    EXPECT_EQ(programNames("record.BAT"), std::vector<std::string>{"record.BAT"});
    _putenv_s("PATHEXT", ""); // removes it
    // Without the variable a built-in list is used, in this order.
    EXPECT_EQ(programNames("dosbox"),
              (std::vector<std::string>{"dosbox.COM", "dosbox.EXE", "dosbox.BAT", "dosbox.CMD"}));
    // Puts the old value back for the tests that follow. If the variable was not set, saved is
    // empty and this removes it again.
    _putenv_s("PATHEXT", saved.c_str());
}

} // namespace
