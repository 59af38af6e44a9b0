#include "platform/folder_watches.h"
#include "platform/folders.h"
#include "platform/home_lock.h"
#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/private_files.h"
#include "platform/process.h"
#include "platform/report_channel.h"
#include "platform/safe_write.h"
#include "platform/texts.h"
#include "platform/volumes.h"
#include "platform/wildcard.h"
#include "support/own_mounts.h"
#include "support/refusal.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace pelox::platform;
using pelox::test::InFolder;
using pelox::test::OwnMounts;
using pelox::test::readFile;
using pelox::test::refusalOf;
using pelox::test::TempFolder;
using pelox::test::withPath;

TEST(Pattern, MatchesWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A semicolon separates alternatives, and one match is enough. "*.*" takes README, so it does
    // not ask for a dot; the empty pattern matches nothing, while "*" matches even an empty name.
    // "*a*b*c*" needs its letters in order, which "xxaxxcxxbxx" fails because its b comes only
    // before the end, after the c. The byte 0xCF without its top bit is 0x4F, the letter O, so a
    // comparison that dropped that bit would wrongly match "*.ROM".
    const Case cases[] = {
        {"*.ROM;*.BIN", "game.rom", true},
        {"*.ROM;*.BIN", "GAME.BIN", true},
        {"*.ROM;*.BIN", "readme.txt", false},
        {"*.ROM;*.BIN", "game.rom.txt", false},
        {"*.mdl;*.pxc;pelox.ini", "PELOX.INI", true},
        {"*.mdl;*.pxc;pelox.ini", "x.mdlx", false},
        {"*.niljun", "game.niljunk", false},
        {"*.*", "README", true},
        {"*.*", "a.b", true},
        {"g?me.*", "GAME.zip", true},
        {"*a*b*c*", "xxaxxbxxcxx", true},
        {"*a*b*c*", "xxaxxcxxbxx", false},
        {"", "anything", false},
        {"*.ROM", ".rom", true},
        {"*.ROM", "rom", false},
        {"*.ROM", "game.r\xCFm", false}, // only ASCII letters fold
        {"* .zip", "A .ZIP", true},
        {"*", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pattern(c.pattern).matches(c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(Names, CaseRulesAndNameOrder) {
    // The last letter is outside ASCII and must come through byte for byte, or a name in UTF-8
    // would be broken by the change of case.
    EXPECT_EQ(toUpper("rom-ä"), "ROM-ä");
    EXPECT_EQ(toLower("PELOX.INI"), "pelox.ini");
    EXPECT_TRUE(equalsNoCase("Arcade.PXC", "arcade.pxc"));
    EXPECT_TRUE(lessNoCase("A.mdl", "b.MDL"));
    EXPECT_FALSE(lessNoCase("b.MDL", "A.mdl"));
    // Both names are equal without case, so the raw bytes decide: 'A' is 65 and 'a' is 97. Without
    // this last step a sort could leave the two in either order.
    EXPECT_TRUE(lessNoCase("AB", "ab")); // a fixed order for names that differ only in case
}

namespace {

// The rule as it reads: lower-case bytes compared as unsigned, a shorter name first, then the
// raw bytes.
bool plainLess(const std::string& a, const std::string& b) {
    // Only the part both names have is compared byte by byte. For "a" and "AB" that is one byte,
    // equal without case, so the lengths 1 and 2 decide and "a" comes first.
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Plain char may be signed, and then a byte such as 0xFF would count as -1 and sort before
        // the letters instead of after them.
        const auto x = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y)
            return x < y;
    }
    // Reached when one name begins with the other, case aside. Two names tie here only when they
    // are the same bytes, which makes this a total order.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Names that share long runs and differ near every eighth byte: the letters and their
// neighbours ("@", "[", "`", "{"), bytes above 127 that mask to letters, a NUL, in both cases.
std::vector<std::string> nearNames(unsigned seed, std::size_t count) {
    // The generator starts from a fixed seed, so each run builds the same names and a pair that
    // fails can be met again.
    std::mt19937 random(seed);
    // The NUL is added as a single char because building a string from a literal stops at the
    // first NUL. As for the masking, 0xC1 without its top bit is 0x41, 'A', and 0xDA is 0x5A, 'Z'.
    const std::string letters = std::string("aAzZ@[`{ .~9") + "\xC1\xDA\xE1\xFF" + '\0';
    const std::vector<std::string> starts = {
        "", "Game Title ", "GAME TITLE 1", "game title 12", "Zelda", "zELDA adventure"};
    std::vector<std::string> names;
    // A name and its twin go in together, so the list can end one longer than count; it is never
    // shorter, and the caller may take any number up to count from its start.
    while (names.size() < count) {
        std::string name = starts[random() % starts.size()];
        for (unsigned n = random() % 20; n > 0; --n)
            name += letters[random() % letters.size()];
        names.push_back(name);
        // The twin is put right after its name, so the test below, which compares neighbours,
        // meets the pair. The longer twin gets one of the first four letters, a, A, z or Z.
        if (random() % 4 == 0) // a twin that differs only in case, or only in its length
            names.push_back(random() % 2 ? toUpper(name) : name + letters[random() % 4]);
    }
    return names;
}

} // namespace

TEST(Names, TheFastComparisonsAndSortKeepTheRule) {
    for (const unsigned seed : {1U, 2U, 3U}) {
        const std::vector<std::string> names = nearNames(seed, 3000);
        // The bound is written i + 1 < size, not i < size - 1, so that an empty list would not
        // wrap the unsigned size round to a huge number.
        for (std::size_t i = 0; i + 1 < names.size(); ++i) {
            const std::string& a = names[i];
            const std::string& b = names[i + 1];
            ASSERT_EQ(lessNoCase(a, b), plainLess(a, b)) << a << " | " << b;
            // The opposite order is asked as well: a comparison that called both names less than
            // each other would be no order, and one direction alone might not show it.
            ASSERT_EQ(lessNoCase(b, a), plainLess(b, a)) << a << " | " << b;
            ASSERT_EQ(equalsNoCase(a, b), toLower(a) == toLower(b)) << a << " | " << b;
        }
        // The full list and its first twenty names are both sorted, so a sort that treats short
        // lists in another way is checked on either side.
        for (const std::size_t size : {names.size(), std::size_t{20}}) {
            std::vector<std::string> sorted(names.begin(), names.begin() + size);
            std::vector<std::string> expected = sorted;
            // The expected order comes from the plain rule alone. That std::sort is not stable
            // does no harm: names that tie under plainLess are identical, so only one result is
            // possible.
            std::sort(expected.begin(), expected.end(), plainLess);
            sortByName(sorted);
            EXPECT_EQ(sorted, expected) << seed << " " << size;
        }
    }
}

TEST(Folders, ListsFilesAndSubfoldersInNameOrder) {
    TempFolder folder;
    // The names are made out of order and in mixed case. "x.mdlx" must fail because the pattern
    // covers the whole name, and the hidden one must stay out although it ends in .mdl.
    for (const char* name : {"b.MDL", "A.mdl", "x.mdlx", ".hidden.mdl", "pelox.ini"})
        folder.write(name, "");
    folder.makeFolder("Zeta");
    folder.makeFolder("alpha");
    folder.makeFolder(".git");
    folder.makeFolder("sub.mdl"); // a folder is no file, whatever its name
#ifdef _WIN32
    // links there need a privilege the tests do not have
    EXPECT_EQ(listFiles(folder.path(), Pattern("*.mdl")),
              (std::vector<std::string>{"A.mdl", "b.MDL"}));
    EXPECT_EQ(listSubfolders(folder.path()),
              (std::vector<std::string>{"alpha", "sub.mdl", "Zeta"}));
#else
    // A link is listed as what it leads to, the first among the files and the second among the
    // subfolders.
    std::filesystem::create_symlink(folder / "A.mdl", folder / "link.mdl");
    std::filesystem::create_directory_symlink(folder / "alpha", folder / "beta");

    EXPECT_EQ(listFiles(folder.path(), Pattern("*.mdl")),
              (std::vector<std::string>{"A.mdl", "b.MDL", "link.mdl"}));
    EXPECT_EQ(listSubfolders(folder.path()),
              (std::vector<std::string>{"alpha", "beta", "sub.mdl", "Zeta"}));
#endif
    // One call for both lists must agree with the two separate calls, or a view would change with
    // the way it was filled.
    const FolderListing both = listFolder(folder.path(), Pattern("*.mdl"));
    EXPECT_EQ(both.files, listFiles(folder.path(), Pattern("*.mdl")));
    EXPECT_EQ(both.subfolders, listSubfolders(folder.path()));
    // A folder that cannot be read is an error and not an empty list, so a caller can tell a
    // missing folder from one with nothing in it.
    EXPECT_THROW(listFiles(folder / "missing", Pattern("*")), PlatformError);
    EXPECT_THROW(listFolder(folder / "missing", Pattern("*")), PlatformError);
}

TEST(Folders, FindsANameWithoutRegardToCase) {
    TempFolder folder;
    folder.write("PELOX.INI", "");
    folder.write("exact.pxc", "");
    // The answer is the name as it stands on the disk, not as it was asked for. On a file system
    // that minds case, opening "pelox.ini" would miss the file PELOX.INI.
    EXPECT_EQ(findNameNoCase(folder.path(), "pelox.ini"), "PELOX.INI");
    EXPECT_EQ(findNameNoCase(folder.path(), "exact.pxc"), "exact.pxc");
    EXPECT_EQ(findNameNoCase(folder.path(), "none"), std::nullopt);
    // asked for by name, a hidden entry is found like any other
    folder.write(".Hidden.ini", "");
    EXPECT_EQ(findNameNoCase(folder.path(), ".hidden.INI"), ".Hidden.ini");
    // Unlike the listings, which throw, the search treats a missing folder as a name not found.
    EXPECT_EQ(findNameNoCase(folder / "missing", "pelox.ini"), std::nullopt);
}

#ifndef _WIN32 // the same on Windows: platform_windows_test.cpp

// The scan's own answer for each kind of entry, links followed: the one isFile and isFolder give.
TEST(Folders, AScanSeesEachEntryAsIsFileAndIsFolderDo) {
    TempFolder folder;
    folder.write("game.rom", "");
    folder.write(".hidden", "");
    folder.makeFolder("roms");
    std::filesystem::create_symlink(folder / "game.rom", folder / "link.rom");
    std::filesystem::create_directory_symlink(folder / "roms", folder / "linked");
    // The link leads nowhere, so following it finds neither a file nor a folder; the entry is
    // still reported by the scan.
    std::filesystem::create_symlink(folder / "none", folder / "gone.rom");
    // A FIFO exists but is no regular file. Taking it for one would matter, since opening a FIFO
    // to read can wait for a writer without end.
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    struct Kind {
        bool file, folder;
    };
    const std::map<std::string, Kind> expected = {
        {"game.rom", {true, false}}, {"roms", {false, true}},      {"link.rom", {true, false}},
        {"linked", {false, true}},   {"gone.rom", {false, false}}, {"pipe", {false, false}},
    };
    // The entry's name is copied into a string as the map's key, so nothing kept here depends on
    // the entry after the callback returns.
    std::map<std::string, Kind> seen;
    scanFolder(folder.path(), [&](const FolderEntry& entry) {
        seen[std::string(entry.name())] = {entry.isFile(), entry.isFolder()};
    });
    // Equal sizes, with each expected name found below, make the two sets the same. This is also
    // what shows that the scan leaves out ".hidden", which was written but is not expected.
    ASSERT_EQ(seen.size(), expected.size());
    for (const auto& [name, kind] : expected) {
        ASSERT_TRUE(seen.count(name)) << name;
        EXPECT_EQ(seen[name].file, kind.file) << name;
        EXPECT_EQ(seen[name].folder, kind.folder) << name;
        EXPECT_EQ(isFile(folder / name), kind.file) << name;
        EXPECT_EQ(isFolder(folder / name), kind.folder) << name;
    }
    EXPECT_THROW(scanFolder(folder / "missing", [](const FolderEntry&) {}), PlatformError);
}

TEST(Folders, PathsAndTheirParts) {
    // Joining to the root must not double the slash, while other folders get one put in.
    EXPECT_EQ(joinPath("/", "x"), "/x");
    EXPECT_EQ(joinPath("/a", "x"), "/a/x");
    EXPECT_EQ(lastComponent("/roms/MY GAME"), "MY GAME");
    EXPECT_EQ(lastComponent("/"), "");
    // The chain runs from the root down to the folder itself, and the root alone gives one entry,
    // not two.
    EXPECT_EQ(folderChain("/a/b"), (std::vector<std::string>{"/", "/a", "/a/b"}));
    EXPECT_EQ(folderChain("/"), (std::vector<std::string>{"/"}));

    TempFolder folder;
    folder.makeFolder("real");
    std::filesystem::create_directory_symlink(folder / "real", folder / "link");
    // The canonical path is the real folder's, with the link resolved; absolutePath, tested below,
    // leaves links as they are.
    EXPECT_EQ(canonicalFolder(folder / "link"), folder / "real");
    EXPECT_THROW(canonicalFolder(folder / "missing"), PlatformError);
    // An existing file is refused as well: the function answers for folders only.
    EXPECT_THROW(canonicalFolder(folder.write("file", "")), PlatformError);
    EXPECT_THROW(canonicalFolder(""), PlatformError);

    // a folder renamed or removed: the nearest one above it still there
    const std::string deep = folder.makeFolder("real/a/b");
    EXPECT_EQ(nearestFolder(deep), deep);
    // Neither "gone" nor "b" exists, so the search climbs two steps and stops at real, the first
    // folder that is there.
    EXPECT_EQ(nearestFolder(folder / "real/gone/b"), folder / "real");
    // The path exists but names a file, so the folder that holds it is the answer.
    EXPECT_EQ(nearestFolder(folder.write("real/a/file", "")), folder / "real/a");
    EXPECT_EQ(nearestFolder(""), std::nullopt);
}

TEST(Folders, AnAbsolutePathComesFromItsTextAlone) {
    TempFolder folder;
    // Sets the folder that the relative cases start from. The plain ".." case then gives the
    // temporary folder, which is the parent of "here".
    const InFolder in(folder.makeFolder("here"));
    const std::string here = currentFolder();
    // Dots, doubled slashes and a slash at the end all vanish, and each ".." takes away the part
    // before it. At the root there is nothing left to take, so "/../.." stays "/". A ".." after a
    // folder that does not exist works the same way.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"roms", here + "/roms"},
        {"./roms/./gb/", here + "/roms/gb"},
        {"roms/../games", here + "/games"},
        {"..", folder.path()},
        {"/a//b///c", "/a/b/c"},
        {"/a/b/..", "/a"},
        {"/../..", "/"},
        {"/", "/"},
        {"missing/deeper/..", here + "/missing"}, // nothing on the disk is looked at
    };
    for (const auto& [path, absolute] : cases)
        EXPECT_EQ(absolutePath(path), absolute) << path;

    // through a link, ".." is the folder that holds the link, as the user sees it
    folder.makeFolder("real/inner");
    std::filesystem::create_directory_symlink(folder / "real/inner", folder / "link");
    // The system itself would follow the link and give "real" as the parent of "inner"; working on
    // the text gives the folder in which the link lies.
    EXPECT_EQ(absolutePath(folder / "link/.."), folder.path());
    EXPECT_EQ(absolutePath(folder / "link/x"), folder / "link/x");
}

// The path a folder was entered by is the current folder's, while it still leads there.
TEST(Folders, TheCurrentFolderKeepsTheLinkItWasEnteredBy) {
    TempFolder folder;
    folder.makeFolder("real/sub");
    const std::string elsewhere = folder.makeFolder("elsewhere");
    std::filesystem::create_directory_symlink(folder / "real", folder / "link");
    const InFolder in(elsewhere); // and back at the end
    changeFolder(folder / "link");
    EXPECT_EQ(currentFolder(), folder / "link");
    // A relative change is added to the path that is kept, giving link/sub. Asking the system here
    // would give real/sub and lose the way the user came.
    changeFolder("sub");
    EXPECT_EQ(currentFolder(), folder / "link/sub");
    // The step up is taken on the kept path too and drops "sub", which leads back to the link.
    changeFolder("..");
    EXPECT_EQ(currentFolder(), folder / "link");
    // entered behind its back: the path kept no longer leads here, and the system's is taken
    std::filesystem::current_path(elsewhere);
    EXPECT_EQ(currentFolder(), elsewhere);
    EXPECT_THROW(changeFolder(folder / "missing"), PlatformError);
    // A change that fails leaves both the folder and the kept path as they were.
    EXPECT_EQ(currentFolder(), elsewhere);
}

TEST(Volumes, TheRootComesFirstAndTheLongestRootWins) {
    const std::vector<std::string> volumes = mountedVolumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front(), "/");
    // The two usb roots share their beginning on purpose. Comparing bare text would put
    // /media/usb2 and /media/usbx on /media/usb; a root counts only up to the end of a path part,
    // so /media/usbx falls back to "/".
    const std::vector<std::string> table = {"/", "/media/usb", "/media/usb2"};
    // Both "/" and "/media/usb" hold this path, and the longer one wins. The answer is an index
    // into the table.
    EXPECT_EQ(volumeOf("/media/usb/roms", table), 1);
    EXPECT_EQ(volumeOf("/media/usb2", table), 2);
    EXPECT_EQ(volumeOf("/media/usbx", table), 0);
    // A path that does not start at the root lies on no listed volume, so callers must check for
    // -1 before using the result as an index.
    EXPECT_EQ(volumeOf("relative", table), -1);
    EXPECT_EQ(volumeOf("", table), -1);
}

TEST(Volumes, TheMountTableIsReadFromItsText) {
    struct Case {
        const char* what;
        const char* text;
        bool mountinfo;
        std::vector<Mount> mounts;
    };
    // In mountinfo the optional fields vary in number, so the type can be found only after the
    // lone "-". Escapes are three octal digits: \040 is 32, a blank, and \134 is 92, a backslash;
    // "\08" stays as it is, since 8 is no octal digit. A line without the separator or the type is
    // skipped and the rest still read, and the last line needs no line break. The older table has
    // no mount number, so its entries leave that member empty.
    const std::vector<Case> cases = {
        {"mountinfo, with and without optional fields, each mount's number first",
         "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
         "35 22 0:31 / /media/usb rw,nosuid shared:12 master:3 - vfat /dev/sdb1 rw\n"
         "40 22 0:35 / /tmp/x rw - tmpfs tmpfs rw,size=64k\n",
         true,
         {{"/", "ext4", "22"}, {"/media/usb", "vfat", "35"}, {"/tmp/x", "tmpfs", "40"}}},
        {"mountinfo, escaped mount points",
         "41 22 0:36 / /media/my\\040stick rw - vfat /dev/sdc1 rw\n"
         "42 22 0:37 / /mnt/tab\\011and\\012line\\134 rw - tmpfs tmpfs rw\n"
         "43 22 0:38 / /mnt/not\\08octal rw - tmpfs tmpfs rw\n",
         true,
         {{"/media/my stick", "vfat", "41"},
          {"/mnt/tab\tand\nline\\", "tmpfs", "42"},
          {"/mnt/not\\08octal", "tmpfs", "43"}}},
        {"mountinfo, lines of another shape",
         "\n"
         "garbage\n"
         "44 22 0:39 / /no/separator rw tmpfs tmpfs rw\n"
         "45 22 0:40 / /no/type rw -\n"
         "46 22 0:41 / /last rw - tmpfs",
         true,
         {{"/last", "tmpfs", "46"}}},
        {"the older mounts table",
         "/dev/sda1 / ext4 rw 0 0\n"
         "proc /proc proc rw 0 0\n"
         "/dev/sdb1 /media/a\\040b vfat rw 0 0\n"
         "short line\n",
         false,
         {{"/", "ext4"}, {"/proc", "proc"}, {"/media/a b", "vfat"}}},
        {"nothing", "", true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseMountTable(c.text, c.mountinfo), c.mounts) << c.what;
}

// A table read again after a change is taken for the last one when the lines that changed hold
// kernel and runtime file systems alone; any change to a user mount is seen.
TEST(Volumes, ATableChangedOnlyInSystemMountsListsTheSameUserMounts) {
    const std::string root = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    const std::string usb = "35 22 0:31 / /media/usb rw,nosuid shared:12 - vfat /dev/sdb1 rw\n";
    // This mount counts as the system's by its type, wherever it lies, and the next one by its
    // place under /run/user. The stick has the same type, tmpfs, but lies under /tmp and so is the
    // user's.
    const std::string proc = "50 22 0:40 / /tmp/kernel rw - proc proc rw\n";
    const std::string run = "51 22 0:41 / /run/user/0 rw - tmpfs tmpfs rw\n";
    const std::string stick = "52 22 0:42 / /tmp/stick rw - tmpfs tmpfs rw\n";
    struct Case {
        const char* what;
        std::string before, now;
        bool same;
    };
    // The disk mounted anew differs from the old line only in its number, 36 for 35, and still
    // counts as a change. Putting a "1" before the usb line turns 35 into 135: the old line is
    // then the tail of the new one, so lines must be compared from their start. An empty earlier
    // text never passes as the same, which makes a first read count.
    const std::vector<Case> cases = {
        {"read again unchanged", root + usb, root + usb, true},
        {"a kernel view mounted", root + usb, root + usb + proc, true},
        {"and gone again", root + usb + proc, root + usb, true},
        {"a runtime folder among others", root + usb + proc, root + usb + run, true},
        {"a stick mounted", root + usb + proc, root + usb + proc + stick, false},
        {"the usb disk unmounted", root + usb + proc, root + proc, false},
        {"the usb disk mounted anew", root + usb,
         root + "36 22 0:31 / /media/usb rw,nosuid shared:12 - vfat /dev/sdb1 rw\n", false},
        {"a line that ends as another began", root + usb, root + "1" + usb, false},
        {"nothing read before", "", root, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameUserMounts(c.before, c.now), c.same) << c.what;
}

TEST(Volumes, KernelAndRuntimeFileSystemsAreNoVolumes) {
    struct Case {
        Mount mount;
        bool system;
    };
    // A type such as proc or autofs decides wherever it is mounted, while tmpfs depends on the
    // place: /dev/shm and /run/user/1000 are the system's, /tmp/x is not. Places are compared by
    // whole parts, so /processed is not under /proc. /run as a whole is not the system's either,
    // because sticks are mounted under /run/media.
    const std::vector<Case> cases = {
        {{"/", "ext4"}, false},
        {{"/proc", "proc"}, true},
        {{"/proc/sys/fs/binfmt_misc", "binfmt_misc"}, true},
        {{"/sys/fs/cgroup", "cgroup2"}, true},
        {{"/dev/shm", "tmpfs"}, true},
        {{"/run/user/1000", "tmpfs"}, true},
        {{"/run/media/me/STICK", "vfat"}, false},
        {{"/snap/core/1", "squashfs"}, true},
        {{"/home/me/kernel", "proc"}, true},
        {{"/home/me/auto", "autofs"}, true},
        {{"/processed", "ext4"}, false},
        {{"/tmp/x", "tmpfs"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSystemMount(c.mount), c.system) << c.mount.root;
}

// A share whose server has gone would hold the window at a look: the table's word is taken.
TEST(Volumes, NetworkSharesAreTakenAtTheTablesWord) {
    // Types must match as a whole: nfsd begins like nfs, and fuse and fuseblk begin like
    // fuse.sshfs, yet none of the three is a network share.
    for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs"})
        EXPECT_TRUE(isNetworkMount({"/mnt/share", type})) << type;
    for (const char* type : {"ext4", "vfat", "tmpfs", "fuse", "fuseblk", "nfsd"})
        EXPECT_FALSE(isNetworkMount({"/mnt/disk", type})) << type;
}

// Reads of the system's list one after another, as the drive list follows them: only a volume
// that appeared is looked at (every drive where the system lists letters), one that stays keeps
// its answer, and a new mount at a root keeps the root's answer until its own look answers.
TEST(Volumes, AFollowedListLooksOnlyAtWhatAppeared) {
    using Look = ListedVolume::Look;
    // The second member is the volume's identity, by which answers come back. The two sticks have
    // the same root but the identities 40 and 43, as happens when a disk is taken out and mounted
    // again.
    const ListedVolume root{"/", "", Look::Never}, stick{"/media/stick", "40", Look::Once},
        share{"/mnt/share", "41", Look::Never}, disk{"/media/disk", "42", Look::Once},
        stickAgain{"/media/stick", "43", Look::Once};
    // Only the roots are compared, in the order given, so an expectation can be a plain list of
    // paths.
    const auto roots = [](const std::vector<ListedVolume>& volumes) {
        std::vector<std::string> all;
        for (const ListedVolume& volume : volumes)
            all.push_back(volume.root);
        return all;
    };
    struct Step {
        const char* what;
        std::vector<ListedVolume> listed;
        // Pairs of an identity and whether that volume answered, fed in after the list was taken.
        // So changed, went and lookedAt describe the read itself, while offered is what stands
        // once the answers are in.
        std::vector<std::pair<std::string, bool>> answers; // after the read
        bool changed, went;
        std::vector<std::string> lookedAt, offered;
    };
    // The steps share one object and build on each other, so their order matters. When the stick
    // goes, a late answer for 40 arrives and must not bring it back. When identity 40 then takes
    // the place of 43, the root stays offered on the strength of 43's answer; 40's own "no"
    // removes it, and the "yes" for 43, no longer mounted, changes nothing. went is true only when
    // a root leaves the list, not when another mount takes its place.
    const std::vector<Step> steps = {
        {"the first read",
         {root, stick, share},
         {},
         true,
         false,
         {"/media/stick"},
         {"/", "/mnt/share"}},
        {"its look answers",
         {root, stick, share},
         {{"40", true}},
         false,
         false,
         {},
         {"/", "/media/stick", "/mnt/share"}},
        {"a disk comes that does not answer",
         {root, stick, share, disk},
         {{"42", false}},
         true,
         false,
         {"/media/disk"},
         {"/", "/media/stick", "/mnt/share"}},
        {"the stick goes",
         {root, share, disk},
         {{"40", true}},
         true,
         true,
         {},
         {"/", "/mnt/share"}},
        {"it comes back as a new mount, offered once its look answers",
         {root, stickAgain, share, disk},
         {{"43", true}},
         true,
         false,
         {"/media/stick"},
         {"/", "/media/stick", "/mnt/share"}},
        {"a stick mounted anew where one was, offered as that one was",
         {root, stick, share, disk},
         {},
         true,
         false,
         {"/media/stick"},
         {"/", "/media/stick", "/mnt/share"}},
        {"until its own look says it does not answer",
         {root, stick, share, disk},
         {{"40", false}, {"43", true}},
         false,
         false,
         {},
         {"/", "/mnt/share"}},
    };
    FollowedVolumes followed;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Taking the list comes first, because an answer counts only for a volume that is listed
        // at the time.
        const FollowedVolumes::Read read = followed.take(step.listed);
        for (const auto& [identity, answers] : step.answers)
            followed.answered(identity, answers);
        EXPECT_EQ(read.changed, step.changed);
        EXPECT_EQ(read.went, step.went);
        EXPECT_EQ(roots(read.toLookAt), step.lookedAt);
        EXPECT_EQ(followed.volumes(), step.offered);
    }

    // Drive letters: every one is looked at again after a change, keeping its answer meanwhile.
    FollowedVolumes drives;
    const ListedVolume c{"C:\\", "C:\\", Look::Changes}, d{"D:\\", "D:\\", Look::Changes};
    // The drives are listed as D, C here and as C, D below. The new order alone counts as a
    // change, so both are to be looked at again, and the offered list takes the order of the
    // latest read.
    drives.take({d, c});
    drives.answered("C:\\", true);
    drives.answered("D:\\", true);
    const FollowedVolumes::Read again = drives.take({c, d});
    EXPECT_EQ(roots(again.toLookAt), (std::vector<std::string>{"C:\\", "D:\\"}));
    // No answer has come since the second read, so both letters are offered on the answers they
    // gave before it.
    EXPECT_EQ(drives.volumes(), (std::vector<std::string>{"C:\\", "D:\\"}));
}

// Each case mounts in a mount namespace of this test's own: no other test sees the mounts.
class MountedVolumes : public ::testing::Test {
protected:
    void SetUp() override {
        // Making such a namespace takes rights that an ordinary user or a container may lack. The
        // fixture then skips the test with the reason, and the test's body does not run.
        if (const std::string why = OwnMounts::enter(); !why.empty())
            GTEST_SKIP() << why;
    }

    // Empty when the mount is made, else why not.
    std::string mountOn(const std::string& point, const char* source, const char* type,
                        unsigned long flags = 0) {
        // A bind mount gives no type and so gets no options; the size keeps a tmpfs small.
        return mounts_.mount(point, source, type, flags, type ? "size=64k" : nullptr);
    }

    // Declared before mounts_ and so destroyed after it: the folders used as mount points outlive
    // the object that looks after the mounts.
    TempFolder folder_;
    OwnMounts mounts_;
};

TEST_F(MountedVolumes, ListsEveryMountPointAsWrittenInNameOrder) {
    // The kernel escapes the blank, tab, new line and backslash; other bytes stand as they are.
    const std::vector<std::string> names = {"b disk",    "A disk",      "tab\there",
                                            "new\nline", "back\\slash", "latin-\xe9"};
    std::vector<std::string> points;
    for (const std::string& name : names) {
        // Each name gets a mount of its own, so a name that was unescaped wrongly shows as a
        // missing path and not as a wrong count alone.
        points.push_back(folder_.makeFolder(name));
        ASSERT_EQ(mountOn(points.back(), "tmpfs", "tmpfs"), "") << name;
    }
    const std::vector<std::string> volumes = mountedVolumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front(), "/");
    std::vector<std::string> ours;
    // The machine's own mounts are in the list too, so only those below this test's folder are
    // compared. copy_if keeps their order, which is part of what is checked.
    std::copy_if(volumes.begin(), volumes.end(), std::back_inserter(ours),
                 [&](const std::string& volume) { return volume.starts_with(folder_.path()); });
    std::sort(points.begin(), points.end(),
              [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
    EXPECT_EQ(ours, points);
}

TEST_F(MountedVolumes, LeavesOutFilesAndSystemFileSystems) {
    const std::string file = folder_.write("hosts", "");
    // A bind mount can have a file as its mount point. Such an entry is in the mount table like
    // any other but cannot be opened as a folder, so it must not be offered.
    ASSERT_EQ(mountOn(file, folder_.write("other hosts", "").c_str(), nullptr, MS_BIND), "");
    const std::string kernel = folder_.makeFolder("kernel view");
    // The result is kept and not asserted, because mounting proc may be refused even where a tmpfs
    // is allowed. The check on it below is made only when the mount was there.
    const std::string proc = mountOn(kernel, "proc", "proc");
    const std::string user = folder_.makeFolder("user files");
    ASSERT_EQ(mountOn(user, "tmpfs", "tmpfs"), "");

    const std::vector<std::string> volumes = mountedVolumes();
    const auto listed = [&](const std::string& path) {
        return std::find(volumes.begin(), volumes.end(), path) != volumes.end();
    };
    EXPECT_TRUE(listed(user));
    EXPECT_FALSE(listed(file));
    if (proc.empty()) {
        EXPECT_FALSE(listed(kernel));
    }
    EXPECT_EQ(std::count(volumes.begin(), volumes.end(), "/"), 1);
}

// The kernel marks the table once for each mount and each unmount.
TEST_F(MountedVolumes, AMountOrUnmountIsToldOnce) {
    VolumeChanges changes;
    ASSERT_GE(changes.descriptor(), 0);
    // Nothing has been mounted since the object was made, so the first question must be answered
    // with no; otherwise the next check would prove nothing.
    EXPECT_FALSE(changes.changed());
    const std::string point = folder_.makeFolder("stick");
    ASSERT_EQ(mountOn(point, "tmpfs", "tmpfs"), "");
    EXPECT_TRUE(changes.changed());
    // Asking takes the mark away. If it stayed, whoever waits on the descriptor would be woken
    // again and again for one mount.
    EXPECT_FALSE(changes.changed());
    EXPECT_EQ(umount(point.c_str()), 0);
    mounts_.forget();
    EXPECT_TRUE(changes.changed());
    EXPECT_FALSE(changes.changed());
}

// What each watch wakes for: the open folder for its entries, a folder above only for its own
// move or removal, so files made beside the open folder wake nobody.
TEST(FolderWatches, EachFolderWakesOnlyForWhatItIsWatchedFor) {
    FolderWatches watches;
    ASSERT_GE(watches.descriptor(), 0);
    TempFolder folder;
    const std::string above = folder.makeFolder("above");
    const std::string open = folder.makeFolder("above/open");
    // what comes within a moment, sorted
    const auto changes = [&] {
        // Waits at most 200 milliseconds for the first event, then takes what is there. A check
        // that expects nothing uses up the whole wait, and the sort below makes the comparison
        // independent of the order of events.
        pollfd ready{watches.descriptor(), POLLIN, 0};
        poll(&ready, 1, 200);
        std::vector<std::string> changed = watches.changed();
        std::sort(changed.begin(), changed.end());
        return changed;
    };
    // A folder can be watched only after want has named it, so want comes before put.
    EXPECT_FALSE(watches.put(open)); // not wanted
    watches.want({{above, FolderWatches::What::Self}, {open, FolderWatches::What::Entries}});
    EXPECT_TRUE(watches.put(above));
    EXPECT_TRUE(watches.put(open));
    EXPECT_TRUE(watches.put(open)); // on already
    EXPECT_TRUE(watches.watching(above));

    // Twenty files made and removed are forty changes to the entries of "above". It is watched for
    // itself alone, so none of them may be reported.
    for (int i = 0; i < 20; ++i)
        std::filesystem::remove(folder.write("above/beside" + std::to_string(i), ""));
    EXPECT_EQ(changes(), std::vector<std::string>{});
    folder.write("above/open/game.rom", "");
    EXPECT_EQ(changes(), std::vector<std::string>{open});
    // The rename changes the path of both folders, but only "above" is itself moved; the entries
    // of "open" stay as they were, so its watch stays silent.
    std::filesystem::rename(above, folder / "moved");
    EXPECT_EQ(changes(), std::vector<std::string>{above}); // the open one moved with it, unseen

    // taken off: nothing more from a folder no longer wanted
    watches.want({});
    EXPECT_FALSE(watches.watching(above));
    // The open folder still exists under its new path, and a watch left on it would report this
    // file, since such a watch follows the folder and not its name.
    folder.write("moved/open/other.rom", "");
    EXPECT_EQ(changes(), std::vector<std::string>{});
    EXPECT_FALSE(watches.put(folder / "missing"));
}

TEST(SafeWrite, ReplacesWholeAndKeepsThePermissions) {
    TempFolder folder;
    const std::string path = folder.write("file.txt", "old");
    // Set by chmod and not left to the umask, so the expected mode is the same on each machine.
    // Bits 0640 also differ from what a new file usually gets, so losing them would show.
    chmod(path.c_str(), 0640);
    replaceFile(path, "new content");
    EXPECT_EQ(readFile(path), "new content");
    // The word struct is needed because stat is also the name of the function called on the next
    // line.
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // no temporary file is left beside it
    EXPECT_EQ(listFiles(folder.path(), Pattern("*")), (std::vector<std::string>{"file.txt"}));
}

TEST(SafeWrite, ANewFileTakesTheUmask) {
    TempFolder folder;
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        const mode_t previous = umask(mask);
        const std::string path = folder / ("new-" + std::to_string(mask));
        replaceFile(path, "x");
        // Put back before the first assertion: the umask belongs to the whole process, and a
        // failed ASSERT leaves the test at once.
        umask(previous);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // A new file starts from 0666 less the mask: 022 gives 0644, 077 gives 0600 and 002 gives
        // 0664. A temporary made for the owner alone and then renamed would fail the first and the
        // last.
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    }
}

#endif

TEST(SafeWrite, WritesEveryByteUnderAnyName) {
    TempFolder folder;
    // 262161 bytes, a length that is no multiple of a usual block size, so a last partial block
    // has to be written as well.
    std::string content(256 * 1024 + 17, '\0');
    // The values repeat every 251 bytes, which does not divide a block of 256 or 4096, so a block
    // lost, doubled or moved changes the content. Each value from 0 to 250 occurs, NUL and line
    // breaks among them; index 35 gives 245 and index 36 gives 252 % 251 = 1.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 % 251);
#ifdef _WIN32
    // a line break is no character of a name there, and names are not bytes but the code page's
    const std::vector<std::string> names = {"plain.ini", std::string(250, 'n'), "semi;colon.ini"};
#else
    // The name of 250 bytes is legal, but with two dots and twelve random characters added it
    // would be 264, past the usual limit of 255. The temporary's name must therefore be cut, as
    // the test of stale temporaries shows.
    const std::vector<std::string> names = {"plain.ini", "not utf-8 \xff\xfe.ini",
                                            std::string(250, 'n'), "new\nline"};
#endif
    for (const std::string& name : names) {
        replaceFile(folder / name, content);
        EXPECT_EQ(readFile(folder / name), content) << name;
    }
    InFolder inside(folder.path());
    // A name without a folder part goes into the current folder, so the temporary must be made
    // there as well.
    replaceFile("relative.ini", "short");
    EXPECT_EQ(readFile(folder / "relative.ini"), "short");

    std::vector<std::string> expected = names;
    expected.push_back("relative.ini");
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
    // no hidden temporary file is left either
    std::vector<std::string> found;
    // Read directly and not through listFiles, which leaves hidden names out and so could not show
    // a temporary left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
    EXPECT_EQ(found, expected);
}

#ifndef _WIN32
// Only a folder the launcher made, and past its age, goes; and of it only the link, never what
// the link leads to. A user's folder of a like name is left whole.
TEST(LinkFolder, RemovesOnlyItsOwnOldFolders) {
    TempFolder parent;
    const std::string target = parent.write("game.rom", "precious");
    // Forty-eight hours is well past the limit of 3600 seconds given below, so a folder counts as
    // old or fresh without depending on how fast the test runs.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    const auto make = [&](const std::string& name, std::initializer_list<const char*> links,
                          std::initializer_list<const char*> files, bool aged) {
        const std::string folder = parent.makeFolder(name);
        for (const char* link : links)
            std::filesystem::create_symlink(target, folder + "/" + link);
        for (const char* file : files)
            parent.write(name + "/" + file, "mine");
        // The time is set last, because each link or file put into the folder would renew it.
        if (aged)
            std::filesystem::last_write_time(folder, old);
        return folder;
    };
    struct Case {
        std::string folder;
        bool removed;
    };
    // Six letters or digits must follow the prefix, so "Ab3dE" is too short and "Ab3dE!" has a
    // character of another kind. The folders with two links, a regular file or nothing in them
    // have well-formed names and are old, so it is their content alone that keeps them.
    const std::vector<Case> cases = {
        {make("pelox-run-Ab3dE9", {"RUN.EXE"}, {}, true), true},
        {make("pelox-run-Fresh1", {"RUN.EXE"}, {}, false), false},
        {make("pelox-run-Ab3dE", {"RUN.EXE"}, {}, true), false},
        {make("pelox-run-Ab3dE!", {"RUN.EXE"}, {}, true), false},
        {make("pelox-run-TwoIn1", {"RUN.EXE", "RUN.BAT"}, {}, true), false},
        {make("pelox-run-File11", {}, {"RUN.EXE"}, true), false},
        {make("pelox-run-Empty1", {}, {}, true), false},
        {make("other-run-Ab3dE9", {"RUN.EXE"}, {}, true), false},
    };
    // This one call does both things under test: it removes what is old and makes the new folder.
    // The cases must therefore stand on the disk before it.
    const std::string made =
        PrivateFolder(parent.path()).makeLinkFolder("pelox-run-", "RUN.COM", target, 3600);
    for (const Case& c : cases)
        EXPECT_EQ(!std::filesystem::exists(c.folder), c.removed) << c.folder;
    // Had the removal followed the link in the folder that went, this file would be gone or
    // changed.
    EXPECT_EQ(readFile(target), "precious");
    EXPECT_EQ(std::filesystem::read_symlink(made + "/RUN.COM"), target);
    struct stat info {};
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Every folder on the way must be out of other users' reach, or the path another program is
// given could be swapped there; nothing is made below one that is not.
TEST(PrivateFolder, RefusesAFolderAnyOfWhoseAncestorsOthersCanChange) {
    namespace fs = std::filesystem;
    // Only root can give a file to another user. For others the folder stays their own, so the two
    // cases about foreign owners expect it to be used.
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        std::function<std::string(const TempFolder&)> make; // returns the folder to open
        std::string refusal;                                // "" when it is used
        std::string createdUnder;                           // must stay empty when refused
    };
    // The rights are set after the folder is made, because the umask would otherwise take write
    // permission for others away again.
    const auto shared = [](const TempFolder& tree, const char* name, fs::perms rights) {
        const std::string folder = tree.makeFolder(name);
        fs::permissions(folder, rights);
        return folder;
    };
    // With the sticky bit, others may add entries but not rename or remove those they do not own,
    // so such a parent is accepted, as /tmp must be. Where links are on the way, both the folder
    // that holds the link and the one it leads to count. In a refusal, {} stands for the tree's
    // path.
    const std::vector<Case> cases = {
        {"a parent anyone can write",
         [&](const TempFolder& tree) { return shared(tree, "open", fs::perms::all) + "/tmp"; },
         "lies in {}/open, which other users can write and which has no sticky bit", "open"},
        {"a parent its group can write",
         [&](const TempFolder& tree) {
             return shared(tree, "group", fs::perms::owner_all | fs::perms::group_all) + "/tmp";
         },
         "lies in {}/group, which other users can write", "group"},
        {"a grandparent anyone can write, the parent missing",
         [&](const TempFolder& tree) {
             return shared(tree, "open", fs::perms::all) + "/missing/tmp";
         },
         "lies in {}/open, which other users can write", "open"},
        {"a parent anyone can write with the sticky bit",
         [&](const TempFolder& tree) {
             return shared(tree, "sticky", fs::perms::all | fs::perms::sticky_bit) + "/tmp";
         },
         "", ""},
        {"missing folders on the way", [&](const TempFolder& tree) { return tree / "new/er/tmp"; },
         "", ""},
        {"a link on the way into a folder of the user's",
         [&](const TempFolder& tree) {
             fs::create_symlink(tree.makeFolder("real"), tree / "via");
             return tree / "via/tmp";
         },
         "", ""},
        {"a link on the way into a folder anyone can write",
         [&](const TempFolder& tree) {
             fs::create_symlink(shared(tree, "open", fs::perms::all), tree / "via");
             return tree / "via/tmp";
         },
         "lies in {}/open, which other users can write", "open"},
        {"a folder anyone can write passed on the way back",
         [&](const TempFolder& tree) {
             shared(tree, "open", fs::perms::all);
             // The path ends beside "open", not in it, yet the system passes through "open" to
             // resolve the "..". Each step is checked as it is walked, not after the text has been
             // shortened.
             return tree / "open/../tmp";
         },
         "lies in {}/open, which other users can write", ""},
        {"the folder a link",
         [&](const TempFolder& tree) {
             fs::create_symlink(tree.makeFolder("real"), tree / "tmp");
             // The parent is the user's own, but the last part is a link. It is refused even
             // though it leads to a folder of the user's, and nothing may be made there.
             return tree / "tmp";
         },
         "is a link, not a folder", "real"},
        {"a parent of another user's",
         [&](const TempFolder& tree) {
             const std::string folder = tree.makeFolder("theirs");
             if (root) {
                 EXPECT_EQ(chown(folder.c_str(), 65534, 65534), 0);
             }
             return folder + "/tmp";
         },
         root ? "lies in {}/theirs, which belongs to another user" : "", ""},
        {"a link of another user's in a sticky folder",
         [&](const TempFolder& tree) {
             const std::string sticky =
                 shared(tree, "sticky", fs::perms::all | fs::perms::sticky_bit);
             fs::create_symlink(tree.makeFolder("real"), sticky + "/via");
             if (root) {
                 // lchown changes the owner of the link itself; chown would follow it and give
                 // away "real" instead.
                 EXPECT_EQ(lchown((sticky + "/via").c_str(), 65534, 65534), 0);
             }
             return sticky + "/via/tmp";
         },
         root ? "lies in the link {}/sticky/via, which belongs to another user" : "", "real"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh tree, because several of them use the same names, such as "open"
        // and "real".
        const TempFolder tree;
        const std::string folder = c.make(tree);
        const std::string refusal = withPath(c.refusal, tree.path());
        // Catches the refusal as text and gives an empty one when nothing was thrown. When the
        // folder is used, its path must be the one given, with links on the way left unresolved.
        const std::string refused =
            refusalOf([&] { EXPECT_EQ(PrivateFolder(folder).path(), folder); });
        if (refusal.empty()) {
            EXPECT_EQ(refused, "");
            struct stat info {};
            // lstat does not follow a link, so a link to a folder could not pass for the folder
            // itself.
            ASSERT_EQ(lstat(folder.c_str(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            // The mask takes in the set-id and sticky bits too: the folder must have the owner's
            // rights and nothing else.
            EXPECT_EQ(info.st_mode & 07777, 0700u);
            continue;
        }
        EXPECT_NE(refused.find(refusal), std::string::npos) << refused;
        if (!c.createdUnder.empty()) {
            // The refusal must come before anything is made: a folder created first and refused
            // afterwards would still lie where others can reach it.
            EXPECT_TRUE(fs::is_empty(tree / c.createdUnder));
        }
    }
}

// Once opened, the folder is the one written in, whatever its name is swapped for.
TEST(PrivateFolder, WritesInTheFolderItOpenedAfterASwapForALink) {
    TempFolder tree;
    const std::string folder = tree / "tmp";
    // Creates the folder and keeps hold of it. What follows changes only what its name leads to.
    const PrivateFolder opened(folder);
    const std::string theirs = tree.makeFolder("theirs");
    // After these two steps the old name leads to "theirs", while the opened folder is called
    // "moved". Code that went by the path again would now write into "theirs".
    std::filesystem::rename(folder, tree / "moved");
    std::filesystem::create_symlink(theirs, folder);

    opened.appendLine("vaskit.log", "a line", 1024);
    const std::string target = tree.write("game.rom", "rom");
    const std::string made = opened.makeLinkFolder("pelox-run-", "RUN.ROM", target, 3600);
    EXPECT_TRUE(std::filesystem::is_empty(theirs));
    EXPECT_EQ(readFile(tree / "moved/vaskit.log"), "a line\n");
    const std::string name = std::filesystem::path(made).filename().string();
    // The path handed back is made from the name the folder was opened by, although the link
    // folder itself was made in "moved".
    EXPECT_EQ(made, folder + "/" + name);
    EXPECT_EQ(std::filesystem::read_symlink(tree / ("moved/" + name + "/RUN.ROM")), target);
}

TEST(SafeWrite, RemovesTheStaleTemporariesOfTheSameFileOnly) {
    TempFolder folder;
    // Five hours counts as left behind. The same name without this age must stay, since another
    // process may be about to rename it into place.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(5);
    struct Case {
        std::string name;
        bool old;
        bool removed;
    };
    const std::string longName(230, 'n');
    // A temporary's name is a dot, the target's name, a dot and twelve letters or digits. The near
    // misses have eleven, thirteen, a "-" among them, no leading dot, another case or another
    // target. The long target has 230 characters and is cut to 200, so the cleaning must cut it
    // the same way to know its own.
    const std::vector<Case> cases = {
        {".pelox.ini.Ab3dEf9hIj0L", true, true},
        {"." + longName.substr(0, 200) + ".Ab3dEf9hIj0L", true, true}, // cut as it was made
        {".pelox.ini.Ab3dEf9hIj0L", false, false}, // a write that may still be under way
        {".pelox.ini.Ab3dEf9hIj0", true, false},
        {".pelox.ini.Ab3dEf9hIj0LM", true, false},
        {".pelox.ini.Ab3dEf9hIj-L", true, false},
        {"pelox.ini.Ab3dEf9hIj0L", true, false},
        {".PELOX.INI.Ab3dEf9hIj0L", true, false},
        {".other.ini.Ab3dEf9hIj0L", true, false},
        {".pelox.ini", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first and third case have the same name and differ only in age, so they cannot share
        // a folder.
        const TempFolder place;
        const std::string path = place.write(c.name, "left");
        if (c.old)
            std::filesystem::last_write_time(path, old);
        // Saving a file is what cleans up after it. Both targets are written for each case, so a
        // temporary of either has its chance to be removed.
        replaceFile(place / "pelox.ini", "new");
        replaceFile(place / longName, "new");
        EXPECT_EQ(pelox::test::exists(path), !c.removed);
    }
    // a folder or a link of that name is no temporary file of ours
    const std::string kept = folder.makeFolder(".pelox.ini.Ab3dEf9hIj0L");
    std::filesystem::last_write_time(kept, old);
    const std::string target = folder.write("target", "x");
    const std::string link = folder / ".pelox.ini.Zb3dEf9hIj0L";
    std::filesystem::create_symlink(target, link);
    // Access and modification time, each 1000 seconds after the start of 1970. The flag sets them
    // on the link itself; last_write_time would follow it and age the target, leaving the link
    // kept for being new and not for being a link.
    const timespec longAgo[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, link.c_str(), longAgo, AT_SYMLINK_NOFOLLOW), 0);
    replaceFile(folder / "pelox.ini", "new");
    EXPECT_TRUE(std::filesystem::is_directory(kept));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// What a killed save left, however new, for the targets the caller names; nothing else.
TEST(SafeWrite, RemovesLeftTemporariesOfTheNamedTargetsOnly) {
    TempFolder folder;
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".pelox.ini.Ab3dEf9hIj0L", true},
        {".Hand Held.pxc.Zb3dEf9hIj0L", true}, // of a file not written yet
        {".a.b.pxc.Zb3dEf9hIj0L", true},
        {".notes.txt.Ab3dEf9hIj0L", false},
        {".pelox.ini.Ab3dEf9hIj0", false},
        {".pelox.ini.Ab3dEf9hIj-L", false},
        {"pelox.ini.Ab3dEf9hIj0L", false},
        {".pelox.ini", false},
    };
    // No times are set here: the files are as new as can be, and this function must remove them
    // all the same.
    for (const auto& c : cases)
        folder.write(c.name, "left");
    // The name has the right form and its target ends in .pxc, so only being a folder saves it;
    // the link below is saved by being a link.
    const std::string kept = folder.makeFolder(".x.pxc.Ab3dEf9hIj0L");
    std::filesystem::create_symlink(folder / "pelox.ini", folder / ".y.pxc.Ab3dEf9hIj0L");
    // The caller sees the target's name with the dot in front and the random end taken off:
    // ".a.b.pxc.Zb3dEf9hIj0L" is asked about as "a.b.pxc". Names of another form stay whatever the
    // answer.
    removeLeftTemporaries(folder.path(), [](std::string_view target) {
        return target == "pelox.ini" || target.ends_with(".pxc");
    });
    for (const auto& c : cases)
        EXPECT_EQ(pelox::test::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(kept));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / ".y.pxc.Ab3dEf9hIj0L"));
}

TEST(SafeWrite, WritesThroughALinkAndKeepsTheLink) {
    TempFolder folder;
    const std::string real = folder.write("shared/pelox.ini", "old");
    chmod(real.c_str(), 0640);
    // The link's text is relative and counts from the folder that holds the link, not from the
    // current folder of the process.
    std::filesystem::create_symlink("shared/pelox.ini", folder / "pelox.ini");
    replaceFile(folder / "pelox.ini", "new");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "pelox.ini"));
    EXPECT_EQ(readFile(real), "new");
    struct stat info {};
    // The mode checked is that of the real file: replacing it must carry its rights over, as it
    // does without a link.
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // a link to nothing yet makes its file
    std::filesystem::create_symlink("shared/fresh.ini", folder / "fresh.ini");
    // The target is missing, yet its folder exists, so the file is made where the link points.
    replaceFile(folder / "fresh.ini", "made");
    EXPECT_EQ(readFile(folder / "shared/fresh.ini"), "made");
}

#endif

TEST(SafeWrite, RefusesReadOnlyPlacesAndFolders) {
    TempFolder folder;
    const std::string locked = folder.write("locked.txt", "old");
    pelox::test::makeReadOnly(locked);
    // Under POSIX, a rename over a file needs write permission on the folder only. A file marked
    // read-only is therefore kept only if replaceFile heeds the mark itself.
    EXPECT_THROW(replaceFile(locked, "new"), PlatformError);
    EXPECT_EQ(readFile(locked), "old");
    EXPECT_THROW(replaceFile(folder.makeFolder("dir"), "x"), PlatformError);
    // The missing folder is not made on the way: a save to a wrong path fails and does not build
    // one.
    EXPECT_THROW(replaceFile(folder / "missing/x", "x"), PlatformError);
}

#ifndef _WIN32
TEST(HomeLock, OneHolderAtATimeEvenInOneProcess) {
    TempFolder folder;
    {
        const HomeLock first(folder.path());
        EXPECT_TRUE(first.held());
        // Both locks are in one process. Locks that belong to a process, such as those of fcntl,
        // would let the second one in. Being second is no error: the object is made, and held()
        // says no.
        const HomeLock second(folder.path());
        EXPECT_FALSE(second.held());
        const HomeLock elsewhere(folder.makeFolder("other"));
        EXPECT_TRUE(elsewhere.held());
    }
    // The first lock ended with its block. Its file stays on the disk, so it is the lock and not
    // the file's presence that tells whether a home is in use.
    const HomeLock afterFirst(folder.path());
    EXPECT_TRUE(afterFirst.held());
    // hidden, so the home listing never offers it
    EXPECT_TRUE(pelox::test::exists(folder / HomeLock::FileName));
    EXPECT_TRUE(listFiles(folder.path(), Pattern("*")).empty());
}

// A holder whose file was removed or replaced behind it still holds the home: a later one that
// locks the new file is still refused.
TEST(HomeLock, AHolderWhoseFileWasRemovedOrReplacedStillHoldsTheHome) {
    TempFolder folder;
    const std::string file = folder / HomeLock::FileName;
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"removed", [&] { std::filesystem::remove(file); }},
        {"replaced", [&] { std::filesystem::rename(folder.write("new", ""), file); }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        {
            const HomeLock first(folder.path());
            ASSERT_TRUE(first.held());
            change();
            // The temporary lives to the end of this statement, so held() is asked while the lock
            // object exists, and what it holds is let go before the next line.
            EXPECT_FALSE(HomeLock(folder.path()).held());
        }
        // Once the first holder is gone the home can be locked again, whatever was done to its
        // file.
        EXPECT_TRUE(HomeLock(folder.path()).held());
    }
}

// Whatever stands as .pelox.lock, the lock never waits, never follows a link and never makes
// anything through one: only a regular file of the user's or the home owner's locks.
TEST(HomeLock, OnlyARegularFileOfTheHomesLocks) {
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        std::function<void(const TempFolder&, const std::string&)> make; // the home, the file
        bool readOnly;
        bool locks;
    };
    // The inner function takes the mode by value, because it is called long after this one has
    // returned.
    const auto fifo = [](mode_t mode) {
        return [mode](const TempFolder&, const std::string& file) {
            ASSERT_EQ(mkfifo(file.c_str(), mode), 0);
        };
    };
    // The link names a file that does not exist. Opening it with permission to create would make
    // that file, which is looked for after each case.
    const auto danglingLink = [](const TempFolder& tree, const std::string& file) {
        std::filesystem::create_symlink(tree / "made-through-the-link", file);
    };
    const std::vector<Case> cases = {
        {"a regular file",
         [](const TempFolder&, const std::string& file) { close(creat(file.c_str(), 0644)); },
         false, true},
        {"a FIFO", fifo(0600), false, false},
        // the read-only open, where the hang was
        {"a FIFO the user cannot write, in a home shared read-only", fifo(0444), true, false},
        {"a link to nothing", danglingLink, false, false},
        {"a link to nothing in a home shared read-only", danglingLink, true, false},
        {"a link to a file of the user's",
         [](const TempFolder& tree, const std::string& file) {
             std::filesystem::create_symlink(tree.write("target", "kept"), file);
         },
         false, false},
        {"a folder",
         [](const TempFolder&, const std::string& file) {
             std::filesystem::create_directory(file);
         },
         false, false},
        {"a second name of another file",
         [](const TempFolder& tree, const std::string& file) {
             // A hard link is a regular file of the user's in all but its count of names, so that
             // count is what must give it away. Locking it would touch a file that lies elsewhere
             // too.
             std::filesystem::create_hard_link(tree.write("target", "kept"), file);
         },
         false, false},
        {"a file of another user's",
         [&](const TempFolder&, const std::string& file) {
             close(creat(file.c_str(), 0644));
             if (root) {
                 ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
             }
         },
         false, !root},
        {"a file of the home's owner",
         [&](const TempFolder&, const std::string& file) {
             close(creat(file.c_str(), 0644));
             if (root) {
                 ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
                 // The folder is given to the same user as the lock file. This is the one
                 // difference from the case before, and it turns a refusal into a lock.
                 ASSERT_EQ(chown(pelox::platform::folderOf(file).c_str(), 65534, 65534), 0);
             }
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder tree;
        const std::string home = tree.makeFolder("home");
        const std::string file = home + "/" + HomeLock::FileName;
        c.make(tree, file);
        // Comes after make, which still has to write into the home.
        if (c.readOnly)
            pelox::test::makeReadOnly(home);
        {
            const pelox::test::WithoutOverride asUser;
            bool held = false;
            const std::string refused = refusalOf([&] { held = HomeLock(home).held(); });
            EXPECT_EQ(held, c.locks);
            // A refusal of this kind is an exception with a reason, unlike a home that is in use,
            // where held() is false and nothing is thrown.
            if (!c.locks) {
                EXPECT_TRUE(refused.starts_with("cannot lock " + home + ": ")) << refused;
            }
        }
        // The rights are given back before the tree is destroyed, so its content can be removed.
        pelox::test::makeWritable(home);
        EXPECT_FALSE(pelox::test::exists(tree / "made-through-the-link"));
        if (pelox::test::exists(tree / "target")) {
            // Shows that a link or second name did not get the file behind it truncated or written
            // to.
            EXPECT_EQ(readFile(tree / "target"), "kept");
        }
    }
}

#ifndef _WIN32
TEST(HomeLock, AReadOnlyFolderLocksOnlyWithALockFileLeftThere) {
    TempFolder folder;
    const std::string bare = folder.makeFolder("bare");
    // A lock is taken and let go in it right below, which leaves its lock file there; "bare" never
    // had one. Both are then made read-only.
    const std::string used = folder.makeFolder("used");
    { const HomeLock earlier(used); }
    pelox::test::makeReadOnly(bare);
    pelox::test::makeReadOnly(used);
    {
        const pelox::test::WithoutOverride asUser;
        // With no lock file and no way to make one, the home cannot be shown to be free, so this
        // is an error and not a lock that is merely not held.
        EXPECT_THROW(HomeLock{bare}, PlatformError);
        const HomeLock first(used);
        EXPECT_TRUE(first.held());
        // A lock on a file that can only be read must still keep a second one out.
        EXPECT_FALSE(HomeLock(used).held());
    }
    pelox::test::makeWritable(bare);
    pelox::test::makeWritable(used);
}

namespace {

// What the report channel says until it ends, read as the window reads it; nothing when it has
// not ended within five seconds.
std::optional<std::string> readToEnd(int channel) {
    std::string said;
    for (int tries = 0; tries < 500; ++tries) {
        // Takes at most 4096 bytes and does not wait, so an empty text means only that nothing has
        // come yet. The end is told by ended alone, and readReport closes the channel then, so
        // callers do not close it.
        const ReportRead read = readReport(channel, 4096);
        said += read.text;
        if (read.ended)
            return said;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

} // namespace

TEST(HomeLock, AStartedProgramDoesNotKeepTheLock) {
    TempFolder folder;
    // The script shows that it runs by making its .started file, then waits for .go. It gives up
    // after 1000 turns of a hundredth of a second, so a failed test does not leave it running for
    // good.
    const std::string program =
        folder.write("wait", "#!/bin/sh\n"
                             ": >\"$0.started\"\n"
                             "n=0\n"
                             "while [ ! -e \"$0.go\" ] && [ $n -lt 1000 ]; do "
                             "sleep 0.01; n=$((n+1)); done\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    int channel = -1;
    {
        const HomeLock lock(folder.path());
        ASSERT_TRUE(lock.held());
        channel = startDetached(program, folder.path());
        // Waits until the program surely runs. Otherwise the lock could be let go before there was
        // a child that might have kept it.
        ASSERT_TRUE(pelox::test::waitForFile(program + ".started"));
    }
    // The program is still waiting for its .go file here. Had it inherited the lock's descriptor,
    // the home would stay in use for as long as it ran.
    EXPECT_TRUE(HomeLock(folder.path()).held());
    folder.write("wait.go", "");
    EXPECT_EQ(readToEnd(channel), "") << "the program ends before its folder goes";
}
#endif

TEST(Texts, TemporaryFolderAndLauncher) {
    // Both forms pass these checks: the last part is "pelox" in a runtime folder and "peloxtmp-"
    // with the user's number elsewhere.
    const std::string temporary = temporaryFolderText();
    EXPECT_TRUE(temporary.starts_with("/")) << temporary;
    EXPECT_TRUE(lastComponent(temporary).starts_with("pelox")) << temporary;
    EXPECT_EQ(launcherFileName(), "vaskit");
    EXPECT_EQ(driveTextOf("/roms/gb"), "/roms/gb");
}

namespace {

// Sets (or, given nothing, clears) a variable for the lifetime of the object.
class Variable {
public:
    Variable(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old value is copied into a string at once, because the pointer from getenv may no
        // longer hold after the variable is changed. When it was not set, old_ stays empty and the
        // destructor clears the variable again.
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    ~Variable() { set(old_); }
    // A copy would put the old value back a second time, perhaps after the variable had been given
    // another one.
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the object; the callers here pass
    // literals or constants.
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(Texts, TheTemporaryFolderIsTheUsersOwn) {
    TempFolder folder;
    const std::string runtime = folder.makeFolder("runtime");
    const std::string system = folder.makeFolder("system tmp");
    std::filesystem::create_directory_symlink(runtime, folder / "runtime link");
    std::filesystem::create_directory_symlink(system, folder / "system link");
    // Another user's folder: one given away where we may, else one of the administrator's.
    std::string others = folder.makeFolder("others");
    // The -1 leaves the group as it is. For users other than root the first test already decides,
    // and chown is not tried.
    if (geteuid() != 0 || chown(others.c_str(), 4321, static_cast<gid_t>(-1)) != 0)
        others = "/usr";
    const std::string own = "/peloxtmp-" + std::to_string(geteuid());
    using Text = std::optional<std::string>;
    struct Case {
        const char* what;
        Text runtime, system;
        std::string expected;
    };
    // The runtime folder is taken only when it is absolute, there, the user's own and no link;
    // then "pelox" is put in it. Otherwise the system folder gets "/peloxtmp-" and the user's
    // number, and /tmp is used when that one is unset, empty, missing, relative or the root. A
    // system folder may be a link, and its path then stays as given.
    const Case cases[] = {
        {"own runtime folder", runtime, system, runtime + "/pelox"},
        {"runtime folder with slashes after it", runtime + "//", {}, runtime + "/pelox"},
        {"no runtime folder", {}, system, system + own},
        {"empty runtime folder", "", system, system + own},
        {"missing runtime folder", folder / "gone", system, system + own},
        {"runtime folder through a link", folder / "runtime link", system, system + own},
        {"relative runtime folder", "runtime", system, system + own},
        {"someone else's runtime folder", others, system, system + own},
        {"no system folder", {}, {}, "/tmp" + own},
        {"stale system folder", {}, folder / "gone", "/tmp" + own},
        {"relative system folder", {}, "system tmp", "/tmp" + own},
        {"system folder at the root", {}, "/", "/tmp" + own},
        {"empty system folder", {}, "", "/tmp" + own},
        {"system folder with a slash after it", {}, system + "/", system + own},
        {"system folder through a link", {}, folder / "system link", folder / "system link" + own},
    };
    InFolder inside(folder.path()); // where the relative names would be found
    for (const Case& c : cases) {
        // Both variables are set for one case and put back at its end, so an unset value in the
        // next is truly unset.
        const Variable xdg("XDG_RUNTIME_DIR", c.runtime);
        const Variable tmpdir("TMPDIR", c.system);
        EXPECT_EQ(temporaryFolderText(), c.expected) << c.what;
    }
}

namespace {

bool appears(const std::string& path) {
    // Up to 1000 turns of 10 milliseconds, about ten seconds. The last look after the loop is the
    // answer, so a file that comes during the final wait still counts.
    for (int i = 0; i < 1000 && !pelox::test::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pelox::test::exists(path);
}

std::size_t openDescriptors() {
    // Walking /proc/self/fd opens a descriptor that is counted as well. It is there each time, so
    // the tests compare two counts and do not use one by itself.
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// A file of content, which its owner may run.
std::string executableIn(const TempFolder& folder, const char* name, const char* content) {
    const std::string path = folder.write(name, content);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// No child is left for us to reap, nor any that has ended and not been reaped.
bool noChildLeft() {
    // With WNOHANG, waitpid gives 0 while a child still runs and the child's number when one has
    // ended unreaped. Only -1 with ECHILD means there is none.
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// A started program that has ended is reaped without our asking: no zombie stays in /proc.
bool goneSoon(const std::string& path) {
    for (int i = 0; i < 500 && pelox::test::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !pelox::test::exists(path);
}

} // namespace

// Each read gives what has arrived since the one before, without waiting and never more than
// asked for; the last one, the rest and the end.
TEST(ReportChannel, EachReadGivesWhatHasArrivedUntilTheEnd) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    // The reading end must not block, or the first read below, made while the pipe is open and
    // empty, would wait without end.
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    ASSERT_EQ(setenv(ReportChannelVariable, std::to_string(fds[1]).c_str(), 1), 0);
    int channel = takeReportChannel();
    EXPECT_EQ(channel, fds[1]);
    // The variable is removed once read, so programs started later do not take the number for a
    // channel of theirs.
    EXPECT_EQ(std::getenv(ReportChannelVariable), nullptr);

    constexpr std::size_t Most = 1 << 20;
    ReportRead read = readReport(fds[0], Most);
    EXPECT_EQ(read.text, "");
    // Nothing to read and nobody left to write look alike in the text; ended is what tells them
    // apart.
    EXPECT_FALSE(read.ended);
    ASSERT_EQ(write(channel, "no ROM ", 7), 7);
    read = readReport(fds[0], 3);
    // The seven bytes written are split at the limit: three now, "no ", and the other four on the
    // next read.
    EXPECT_EQ(read.text, "no ");
    EXPECT_FALSE(read.ended) << "stopped at its limit, not at the end";
    read = readReport(fds[0], Most);
    EXPECT_EQ(read.text, "ROM ");
    EXPECT_FALSE(read.ended);
    const std::string rest = "found: " + std::string(10000, 'x'); // more than one read's buffer
    // The text is 7 + 10000 bytes, which fits the 65536 a Linux pipe normally holds. That matters
    // because the same thread reads it later: a write that had to wait would never return.
    sendReport(channel, rest);
    // Sending closes the writing end and sets the caller's variable to -1. This closing is what
    // lets the reader see the end.
    EXPECT_EQ(channel, -1);
    sendReport(channel, "again"); // sent once: a second report goes nowhere
    read = readReport(fds[0], Most);
    EXPECT_EQ(read.text, rest);
    EXPECT_TRUE(read.ended);
    // readReport has closed its end itself, so the test must not; closing it again could hit a
    // descriptor opened since.
    EXPECT_EQ(fcntl(fds[0], F_GETFD), -1) << "the ended channel is closed";
}

// A variable set by hand may name any descriptor: only a pipe is taken, anything else is left
// alone and never written to.
TEST(ReportChannel, OnlyAPipeIsTaken) {
    TempFolder folder;
    const std::string path = folder.write("precious", "precious\n");
    // Opened to write and to append, so a report sent into it by mistake would show after
    // "precious".
    const int file = open(path.c_str(), O_RDWR | O_APPEND);
    ASSERT_GE(file, 3);
    // Remembered to show that looking at the descriptor does not change its flags, such as
    // close-on-exec, either.
    const int flags = fcntl(file, F_GETFD);
    const std::vector<std::string> values = {std::to_string(file), "2", "-1", "9x", "", "999999"};
    for (const std::string& value : values) {
        ASSERT_EQ(setenv(ReportChannelVariable, value.c_str(), 1), 0);
        int channel = takeReportChannel();
        EXPECT_EQ(channel, -1) << value;
        // The variable is taken away even when its value was of no use, so it is not handed on to
        // a child.
        EXPECT_EQ(std::getenv(ReportChannelVariable), nullptr) << value;
        // With -1 this must do nothing. The file's content, compared at the end, shows that
        // nothing reached it.
        sendReport(channel, "nothing run\nwhy");
    }
    EXPECT_EQ(fcntl(file, F_GETFD), flags) << "left as it was";
    close(file);
    EXPECT_EQ(readFile(path), "precious\n");
}

TEST(StartDetached, StartsTheProgramAloneInItsFolder) {
    TempFolder folder;
    const std::string work = folder.makeFolder("work folder");
    // What the program saw: its folder, its argument count, its process and session, its
    // parent, whether the file made once startDetached has returned appeared while it waited, its
    // blocked and ignored signals, what its descriptor 3 is, and whether it holds the descriptor
    // we left open on exec.
    const std::string program = folder.write(
        "bin/report",
        "#!/bin/sh\n"
        "read -r pid name state parent group session rest </proc/$$/stat\n"
        "n=0\n"
        "while [ ! -e \"$0.go\" ] && [ $n -lt 1000 ]; do sleep 0.01; n=$((n+1)); done\n"
        "[ -e \"$0.go\" ] && went=went || went=waited\n"
        "blocked=$(sed -n 's/^SigBlk:\\t//p' /proc/$$/status)\n"
        "ignored=$(sed -n 's/^SigIgn:\\t//p' /proc/$$/status)\n"
        "channel=$(readlink /proc/$$/fd/3 | cut -c1-5)\n"
        "[ -e /proc/$$/fd/$LEFT_OPEN ] && left=held || left=closed\n"
        "printf '%s\\n' \"$(pwd)\" $# $pid $session $parent $went $blocked $ignored $channel $left"
        " >\"$0.part\"\n"
        "mv \"$0.part\" \"$0.out\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // The second name tried below has no folder part and is found from here. The program is
    // started in another folder, so its name must be resolved before that change.
    const InFolder inBin(folder / "bin");
    // What the window may hold as it starts the launcher: a descriptor left open on exec, a
    // SIGPIPE it ignores, a signal it ignores as nohup would have it, a signal it blocks.
    const int nullFd = open("/dev/null", O_RDONLY);
    // F_DUPFD gives the lowest free number from 20 up, and the copy does not close on exec even if
    // the first one would. A child gets it unless startDetached sees to it.
    const int leftOpen = fcntl(nullFd, F_DUPFD, 20); // past the one the program is to have
    close(nullFd);
    ASSERT_GE(leftOpen, 0);
    // Tells the script which descriptor to look for, since the number is known only now.
    const Variable leftOpenNumber("LEFT_OPEN", std::to_string(leftOpen));
    struct sigaction ignore {
    }, oldPipe{}, oldHangUp{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &oldPipe);
    sigaction(SIGHUP, &ignore, &oldHangUp);
    sigset_t blocked, oldMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);
    // The same program by its full path and by its bare name must start alike.
    for (const std::string& name : {program, std::string("report")}) {
        const std::size_t descriptors = openDescriptors();
        const int channel = startDetached(name, work);
        ASSERT_GE(channel, 0) << name;
        // Made only now that startDetached has returned. Had it waited for the program to end, the
        // script would have run through its thousand turns first and noted "waited".
        folder.write("bin/report.go", "");
        EXPECT_EQ(openDescriptors(), descriptors + 1) << name << ": the report channel alone";
        // The script writes to .part and then renames it, so once .out is there it is whole.
        ASSERT_TRUE(appears(program + ".out")) << name;
        // the program ends saying nothing: the channel ends empty
        EXPECT_EQ(readToEnd(channel), "") << name;
        EXPECT_EQ(openDescriptors(), descriptors) << name;
        std::istringstream seen(readFile(program + ".out"));
        std::string folderSeen, arguments, pid, session, parent, went, mask, ignored, channelKind,
            left;
        // The folder is read as a line of its own because its name has a blank; the other values
        // have none and can be read word by word.
        std::getline(seen, folderSeen);
        seen >> arguments >> pid >> session >> parent >> went >> mask >> ignored >> channelKind >>
            left;
        EXPECT_EQ(folderSeen, work) << name;
        EXPECT_EQ(arguments, "0") << name;
        EXPECT_EQ(session, pid) << name << ": a session of its own";
        EXPECT_NE(session, std::to_string(getsid(0))) << name;
        EXPECT_EQ(parent, std::to_string(getpid())) << name << ": our child, which we reap";
        EXPECT_EQ(went, "went") << name << ": startDetached waited for the program to end";
        EXPECT_EQ(std::stoull(mask, nullptr, 16), 0U) << name << ": no signal blocked";
        // The mask is in hexadecimal with signal n at bit n - 1: SIGHUP, 1, is bit 0, and SIGPIPE,
        // 13 on Linux, is bit 12, or 0x1000.
        const unsigned long long ignoredSet = std::stoull(ignored, nullptr, 16);
        EXPECT_EQ(ignoredSet & (1ULL << (SIGPIPE - 1)), 0U) << name << ": SIGPIPE at its default";
        EXPECT_NE(ignoredSet & (1ULL << (SIGHUP - 1)), 0U) << name << ": SIGHUP still ignored";
        EXPECT_EQ(channelKind, "pipe:") << name << ": the report channel as descriptor 3";
        EXPECT_EQ(left, "closed") << name << ": no other descriptor of ours";
        EXPECT_TRUE(goneSoon("/proc/" + pid)) << name << ": the ended program was reaped";
        // The second round uses the same files. Left in place, the first round's .go and .out
        // would let it pass without a run.
        std::filesystem::remove(program + ".out");
        std::filesystem::remove(program + ".go");
    }
    // The mask and both handlers belong to this process, and later tests must find them as they
    // were.
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGHUP, &oldHangUp, nullptr);
    sigaction(SIGPIPE, &oldPipe, nullptr);
    close(leftOpen);
}

// Nothing runs, nothing is said to have started, and no descriptor or child is left.
TEST(RunWatched, SaysWhyAProgramCouldNotRun) {
    TempFolder folder;
    const std::string work = folder.makeFolder("work");
    const auto executable = [&](const char* name, const char* content) {
        return executableIn(folder, name, content);
    };
    struct Case {
        std::string program, folder, reason;
    };
    // The plain file lacks the right to be run, while "garbage" has it but is in no form the
    // system can start. A shell might go on to read such a file as a script; here the system's own
    // error must come back. The last program is fine and fails for its folder, with a message that
    // names the folder.
    const Case cases[] = {
        {folder / "missing", work,
         "cannot run " + folder / "missing" + ": " + std::strerror(ENOENT)},
        {folder.write("plain.txt", "#!/bin/sh\n"), work, std::strerror(EACCES)},
        {executable("garbage", "\x01\x02 no program"), work, std::strerror(ENOEXEC)},
        {executable("script", "#!/bin/sh\n"), folder / "gone",
         "cannot change to the folder " + folder / "gone" + ": " + std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        const std::size_t descriptors = openDescriptors();
        bool started = false;
        RunWatch watch;
        // Must not be called for a program that never ran, or a caller would report a start just
        // before the failure.
        watch.started = [&] { started = true; };
        std::string why;
        try {
            runWatched(c.program, {}, c.folder, {}, watch);
            ADD_FAILURE() << c.program << " ran";
        } catch (const PlatformError& error) {
            why = error.what();
        }
        // Only the end is compared, because what comes before the reason differs from case to
        // case.
        EXPECT_TRUE(why.ends_with(c.reason)) << why;
        EXPECT_FALSE(started) << c.program;
        // A program that fails to start may already have cost a child process; it must be reaped
        // before the error is thrown.
        EXPECT_TRUE(noChildLeft()) << c.program;
        EXPECT_EQ(openDescriptors(), descriptors) << c.program;
    }
}

TEST(StartDetached, SaysWhyAProgramCouldNotStart) {
    TempFolder folder;
    const std::string work = folder.makeFolder("work");
    const auto executable = [&](const char* name, const char* content) {
        return executableIn(folder, name, content);
    };
    const std::string script = executable("script", "#!/bin/sh\n");
    struct Case {
        std::string program, folder, reason;
    };
    // The first three are refused for what the path is, a folder among them although folders carry
    // execute rights too. "orphan" exists and may be run, but the shell its first line names is
    // missing, so the system answers that no such file exists.
    const Case cases[] = {
        {folder.write("plain.txt", "#!/bin/sh\n"), work, "is not an executable program"},
        {folder / "missing", work, "is not an executable program"},
        {work, work, "is not an executable program"},
        {executable("garbage", "\x01\x02 no program"), work, std::strerror(ENOEXEC)},
        {executable("orphan", "#!/no/such/shell\n"), work, std::strerror(ENOENT)},
        {script, folder / "gone",
         "cannot change to the folder " + folder / "gone" + ": " + std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        const std::size_t descriptors = openDescriptors();
        std::string why;
        try {
            startDetached(c.program, c.folder);
            ADD_FAILURE() << c.program << " started";
        } catch (const PlatformError& error) {
            why = error.what();
        }
        // The message begins with the program itself when the path is no program, and with "could
        // not start" when the start was tried and failed.
        EXPECT_TRUE(why.starts_with(c.program) || why.starts_with("could not start " + c.program))
            << why;
        EXPECT_TRUE(why.ends_with(c.reason)) << why;
        EXPECT_TRUE(noChildLeft()) << c.program;
        EXPECT_EQ(openDescriptors(), descriptors) << c.program;
    }
}

#endif

TEST(RunAndWait, PassesEveryArgumentWholeAndWaitsForTheEnd) {
    TempFolder folder;
    const std::string program = folder / lastComponent(RECORD_ARGS_PATH);
    // Run from a copy, because the record is written beside the program, under its name with
    // .record added, and so stays in the test's own folder.
    pelox::test::copyProgram(RECORD_ARGS_PATH, program);
    // Blanks, quotes, a backslash at the end and an empty argument are what a command line put
    // together as one text and split again would most easily spoil.
    const std::vector<std::string> arguments{"two words", "a \"quote\"", "back\\slash\\", "",
                                             "last"};
    EXPECT_EQ(runAndWait(program, arguments), 0);
    // the record is whole at once: the program has ended
    EXPECT_EQ(pelox::test::readRecord(program + ".record").arguments, arguments);
    EXPECT_THROW(runAndWait(folder / "missing", {}), PlatformError);
}

#ifndef _WIN32
TEST(RunAndWait, ReturnsTheExitStatusOrTheSignal) {
    EXPECT_EQ(runAndWait("/bin/sh", {"-c", "exit 3"}), 3);
    // A program ended by a signal gives 128 plus its number, as shells do: SIGTERM is 15, so 143.
    // The value cannot be mistaken for the plain exit status 3 above.
    EXPECT_EQ(runAndWait("/bin/sh", {"-c", "kill -TERM $$"}), 128 + SIGTERM);
}
#endif

#ifndef _WIN32
TEST(Folders, MakesTheMissingFoldersForTheUserAlone) {
    TempFolder tree;
    const std::string existing = tree.makeFolder("existing");
    // Set outright, so that the umask has no say and a change made by makeOwnFolders would show.
    std::filesystem::permissions(existing, std::filesystem::perms(0755));
    makeOwnFolders(tree / "existing/new/newer");
    EXPECT_TRUE(isFolder(tree / "existing/new/newer"));
    const auto mode = [](const std::string& path) {
        // Keeps the nine permission bits for owner, group and others; set-id and sticky bits are
        // left out of the comparison.
        return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
    };
    EXPECT_EQ(mode(existing), std::filesystem::perms(0755));
    // The folder in between gets the same rights as the last one; were it open to others, they
    // could look into what lies below it.
    EXPECT_EQ(mode(tree / "existing/new"), std::filesystem::perms::owner_all);
    EXPECT_EQ(mode(tree / "existing/new/newer"), std::filesystem::perms::owner_all);
    makeOwnFolders(tree / "existing/new/newer"); // there already: nothing to do

    const std::string file = tree.write("file", "");
    try {
        // A file stands where a folder is needed. The message names the whole path that was asked
        // for, with the system's reason after it.
        makeOwnFolders(file + "/inside");
        ADD_FAILURE() << "made";
    } catch (const PlatformError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot make the folder " + file + "/inside: " + std::strerror(ENOTDIR));
    }
    // A file at the very path asked for is no folder that is there already, so it is refused too.
    EXPECT_THROW(makeOwnFolders(file), PlatformError);
}
#endif
