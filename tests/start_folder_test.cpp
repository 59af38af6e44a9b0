// The folder Pelox starts in: what makes a Pelox home, when Pelox counts as installed, and the
// user's own home an installed Pelox takes in place of an ordinary folder.
#include "start/start_error.h"
#include "start/start_folder.h"
#include "support/temp_folder.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using namespace pelox;
using start::StartFolder;

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Stands in the table for a path that is only known at run time, because the loop makes each
// case's folder after the table is built. It is compared by content, so it must differ from every
// real path the table uses.
constexpr const char* Self = "<the folder itself>";

// A model file as small as one can be, and the head of a Quake model: a binary file that the
// same extension names.
const std::string Model = test::crlf({"A model", "-command line options", "0"});
// The s suffix makes a std::string of the literal's full length. Without it the text would end at
// the first zero byte, five bytes in, and the keyword would be lost. That keyword, -extentions,
// stands near the start on purpose: finding it must not be enough to take a binary file for a
// model file.
const std::string Car =
    "IDPO\x06\0\0\0\0\0\x80?\0\0\x80?-extentions"s + std::string(200, '\0') + "\x01\x02\r\n\xff";

// Gives a three-line home file whose second line names the folder after "homedir= ". The text is
// built in one place, so a test can also compare a file on disk with it later.
std::string homeFileNaming(const std::string& folder) {
    return test::crlf({"***** Pelox Configuration *****", "homedir= " + folder, "0"});
}

} // namespace

// Each row describes the content of one folder and whether that content makes it a home. The rows
// differ in as little as possible, so a failing row points at one rule.
TEST(PeloxHome, HoldsAModelFileAFolderMineOrAHomeFileNamingAnotherFolder) {
    test::TempFolder tree;
    const std::string other = tree.makeFolder("other");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // name, content
        std::vector<std::string> folders;
        // Nothing here means that no home file is written at all, which is not the same as a home
        // file with an empty name.
        std::optional<std::string> homedir; // the home line of pelox.ini, when there is one
        bool home;
        // A row that gives no sixth value keeps this default; the rows in capitals override it to
        // show that the name is matched whatever its case.
        const char* homeFileName = "pelox.ini";
    };
    // Two rows mark the end of the head, which is 64 * 1024 = 65536 bytes. "\n-extentions" is 12
    // bytes, so 65524 semicolons before it put the last letter of the keyword on the last byte of
    // the head, and the file counts. With 65536 semicolons the keyword starts past the head, and
    // the file does not count. Paths made by tree.write in a row exist before the loop starts,
    // since the whole table is built first.
    const Case cases[] = {
        {"an empty folder", {}, {}, {}, false},
        {"a model file", {{"Stella.mdl", Model}}, {}, {}, true},
        {"a model file in capitals", {{"STELLA.MDL", Model}}, {}, {}, true},
        {"a model whose keyword ends the head",
         {{"x.mdl", std::string(64 * 1024 - 12, ';') + "\n-extentions"}},
         {},
         {},
         true},
        {"a 3D model", {{"car.mdl", Car}}, {}, {}, false},
        {"an empty model file", {{"x.mdl", ""}}, {}, {}, false},
        {"a text file named like a model", {{"notes.mdl", "a list of models\n"}}, {}, {}, false},
        {"a keyword past the head alone",
         {{"x.mdl", std::string(64 * 1024, ';') + "\n-extentions\n1\nrom\n"}},
         {},
         {},
         false},
        {"a 3D model beside a model file", {{"car.mdl", Car}, {"Stella.mdl", Model}}, {}, {}, true},
        {"names that only look like a model's",
         {{"x.mdlx", Model}, {"mdl", Model}, {"x.mdl.txt", Model}},
         {},
         {},
         false},
        {"a hidden model file", {{".x.mdl", Model}}, {}, {}, false},
        {"a folder named like a model file", {}, {"x.mdl"}, {}, false},
        {"a folder mine", {}, {"mine"}, {}, true},
        {"a folder MINE", {}, {"MINE"}, {}, true},
        {"a file mine", {{"mine", ""}}, {}, {}, false},
        {"a pelox.ini naming another folder", {}, {}, other, true},
        {"a PELOX.INI naming another folder", {}, {}, other, true, "PELOX.INI"},
        {"a pelox.ini naming a folder inside by a relative name", {}, {"sub"}, "sub", true},
        {"a stray pelox.ini naming its own folder", {{"notes.txt", ""}}, {}, Self, false},
        {"a stray PELOX.INI naming its own folder", {}, {}, Self, false, "PELOX.INI"},
        {"a pelox.ini naming its own folder as .", {}, {}, ".", false},
        {"a pelox.ini naming a folder that is gone", {}, {}, tree / "gone", false},
        {"a pelox.ini naming a file", {}, {}, tree.write("a file", ""), false},
        {"a stray pelox.ini beside a model file", {{"Stella.mdl", Model}}, {}, Self, true},
        {"a stray pelox.ini beside a 3D model", {{"car.mdl", Car}}, {}, Self, false},
    };
    // Numbers the folders "case 1", "case 2" and so on, so that no row sees files left by another.
    // It is raised once per row, in the makeFolder call; the writes below use the same number.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = tree.makeFolder("case " + std::to_string(++number));
        for (const auto& [name, content] : c.files)
            tree.write("case " + std::to_string(number) + "/" + name, content);
        // Subfolders have to exist before the question is asked: the row naming "sub" is a home
        // only because that folder is really there.
        for (const std::string& subfolder : c.folders)
            fs::create_directory(folder + "/" + subfolder);
        // Self is replaced by the real folder here; other names go in as written. The test never
        // enters the folder, so the relative names "sub" and "." have to be resolved against the
        // folder that holds the home file.
        if (c.homedir)
            tree.write("case " + std::to_string(number) + "/" + c.homeFileName,
                       homeFileNaming(*c.homedir == Self ? folder : *c.homedir));
        EXPECT_EQ(start::isPeloxHome(folder), c.home);
    }
}

#ifndef _WIN32
// Looked at without waiting: a FIFO named like a model has no writer to wait for.
TEST(PeloxHome, AModelNamedFileThatIsNoRegularFileIsNone) {
    test::TempFolder tree;
    const std::string folder = tree.makeFolder("odd");
    ASSERT_EQ(mkfifo((folder + "/pipe.mdl").c_str(), 0600), 0);
    // Reading /dev/zero never reaches an end, so a check that read the whole file would hang here.
    // The link also shows that what counts is the thing it leads to.
    std::filesystem::create_symlink("/dev/zero", folder + "/zero.mdl");
    EXPECT_FALSE(start::isPeloxHome(folder));
    // Written only after the first check, and with the text of a real model, so that its missing
    // permissions alone can make the second check false.
    const std::string locked = tree.write("odd/locked.mdl", Model);
    // Root reads a file whatever its permission bits say, so the refusal can only be tested
    // without that privilege. Being declared after tree, this object is destroyed before tree is.
    const test::WithoutOverride asAnyUser;
    fs::permissions(locked, fs::perms::none);
    EXPECT_FALSE(start::isPeloxHome(folder));
}

// The folder does hold a good model file, so the answer would be true if it could be listed. A
// folder that can't be read must give false and not an exception.
TEST(PeloxHome, AFolderThatCannotBeReadIsNone) {
    test::TempFolder tree;
    const std::string folder = tree.makeFolder("locked");
    tree.write("locked/Stella.mdl", Model);
    const test::WithoutOverride asAnyUser;
    fs::permissions(folder, fs::perms::none);
    EXPECT_FALSE(start::isPeloxHome(folder));
    // Removing what is in a folder needs the right to write and enter it, so the rights come back
    // before tree is destroyed. The check above is an EXPECT, which lets this line run even when
    // it fails.
    fs::permissions(folder, fs::perms::owner_all);
}
#endif

#ifdef _WIN32
// The setup lays the program, its examples and its mark in one folder; the zip holds no mark,
// and unpacked it is a portable Pelox.
TEST(Installation, IsTheSetupsFolderHoldingItsMarkAndTheExamples) {
    // The folder grows step by step, and the question is asked after each step: program alone,
    // then with the examples, then with the mark. Only the last makes an installation.
    test::TempFolder tree;
    const std::string folder = tree.makeFolder("Programs/Pelox");
    tree.write("Programs/Pelox/pelox.exe", "");
    EXPECT_FALSE(start::installationOf(folder));
    tree.makeFolder("Programs/Pelox/examples");
    EXPECT_FALSE(start::installationOf(folder)); // unpacked from a zip
    tree.write("Programs/Pelox/pelox-installed.txt", "");
    const std::optional<start::Installation> installed = start::installationOf(folder);
    ASSERT_TRUE(installed);
    EXPECT_EQ(fs::weakly_canonical(test::pathOf(installed->examples)),
              test::pathOf(folder + "\\examples"));
    // On Windows the helpers lie in the program's own folder; the other platforms expect them in a
    // libexec folder under the prefix.
    EXPECT_EQ(fs::weakly_canonical(test::pathOf(installed->helpers)), test::pathOf(folder));
}

// The user's own home is in the roaming application data, which APPDATA names.
TEST(StartFolder, TheUsersOwnHomeIsInTheApplicationData) {
    using Text = std::optional<std::string>;
    // A backslash at the end of APPDATA must not be doubled in the result. A relative, empty or
    // unset APPDATA gives an error, even where HOME holds a full path.
    const struct {
        Text appData, home;
        Text expected; // nothing: no home can be named
    } cases[] = {
        {"C:\\Users\\José\\AppData\\Roaming", {}, "C:\\Users\\José\\AppData\\Roaming\\Pelox"},
        {"C:\\Users\\José\\AppData\\Roaming\\", "C:\\Users\\José",
         "C:\\Users\\José\\AppData\\Roaming\\Pelox"},
        {"Roaming", "C:\\Users\\José", {}}, // HOME is no Windows folder of the user's
        {"", {}, {}},
        {{}, "C:\\Users\\José", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appData.value_or("unset"));
        const start::Environment environment{c.appData, c.home};
        if (c.expected)
            EXPECT_EQ(start::usersOwnHome(environment), *c.expected);
        else
            EXPECT_THROW(start::usersOwnHome(environment), start::StartError);
    }
}
#else
// From usr/bin the prefix is usr, and the examples are looked for in usr/share/pelox/examples. No
// program file is made here, so the examples folder alone decides.
TEST(Installation, IsTheBinOfAPrefixHoldingThePeloxExamples) {
    test::TempFolder tree;
    const std::string bin = tree.makeFolder("usr/bin");
    tree.makeFolder("usr/share/pelox/examples");
    const std::optional<start::Installation> installed = start::installationOf(bin);
    ASSERT_TRUE(installed);
    EXPECT_EQ(fs::weakly_canonical(installed->examples),
              fs::path(tree / "usr/share/pelox/examples"));
    // usr/libexec/pelox is never made: the path is worked out from the prefix, and
    // weakly_canonical accepts a path whose last parts do not exist.
    EXPECT_EQ(fs::weakly_canonical(installed->helpers), fs::path(tree / "usr/libexec/pelox"));

    // a build tree, and a folder of its own holding the program (portable use)
    tree.write("build/release/bin/pelox", "");
    // The folder is called bin, but build/release has no share/pelox/examples, so the name by
    // itself proves nothing.
    EXPECT_FALSE(start::installationOf(tree / "build/release/bin"));
    tree.write("Pelox/pelox", "");
    tree.makeFolder("Pelox/examples");
    // Examples right beside the program are not the layout of a prefix, so this copy stays
    // portable.
    EXPECT_FALSE(start::installationOf(tree / "Pelox"));
}
#endif

TEST(StartFolder, AnInstalledPeloxLeavesAnOrdinaryFolderForTheUsersOwnHome) {
    test::TempFolder tree;
    const start::Installation installation{tree.makeFolder("usr/share/pelox/examples"),
                                           tree / "usr/libexec/pelox"};
    const std::string ordinary = tree.makeFolder("ordinary");
    tree.write("ordinary/notes.txt", "mine");
    const std::string stray = tree.write("ordinary/pelox.ini", homeFileNaming(ordinary));
    const std::string games = tree.makeFolder("games");
    tree.write("games/Stella.mdl", Model);
    const std::string withCar = tree.makeFolder("with car");
    tree.write("with car/car.mdl", Car);
    const std::string selfNaming = tree.makeFolder("self-naming");
    tree.write("self-naming/pelox.ini", homeFileNaming(selfNaming));
    const std::string empty = tree.makeFolder("empty");
    const std::string withMine = tree.makeFolder("with mine");
    tree.makeFolder("with mine/mine");
    const std::string named = tree.makeFolder("named");
    const start::Environment environment{tree / "data", tree / "home"};
    // Taken from the function itself so that the table holds on every platform; the exact spelling
    // of the path is checked in tests of its own.
    const std::string usersOwn = start::usersOwnHome(environment);

    using Kind = StartFolder::Kind;
    struct Case {
        const char* what;
        std::optional<std::string> home; // --home
        std::string current;
        bool installed;
        Kind kind;
        std::string folder;
    };
    // The rows fix an order of choice. A folder given with --home wins, even over a current folder
    // that is a Pelox home. Next, a Pelox that is not installed takes the current folder, whatever
    // it holds. An installed one takes the current folder only if it is a Pelox home, and
    // otherwise the user's own: "games" stays, while "with car" gives way.
    const Case cases[] = {
        {"installed, in an ordinary folder", {}, ordinary, true, Kind::UsersOwn, usersOwn},
        {"installed, in a Pelox home", {}, games, true, Kind::Current, games},
        {"installed, in a folder holding mine", {}, withMine, true, Kind::Current, withMine},
        {"installed, in a folder holding a 3D car.mdl",
         {},
         withCar,
         true,
         Kind::UsersOwn,
         usersOwn},
        {"installed, in a folder whose pelox.ini names itself",
         {},
         selfNaming,
         true,
         Kind::UsersOwn,
         usersOwn},
        {"installed, in an empty folder", {}, empty, true, Kind::UsersOwn, usersOwn},
        {"installed, --home naming an ordinary folder", ordinary, games, true, Kind::Named,
         ordinary},
        {"a build-tree run in an ordinary folder", {}, ordinary, false, Kind::Current, ordinary},
        {"a build-tree run in a Pelox home", {}, games, false, Kind::Current, games},
        {"a build-tree run with --home", named, ordinary, false, Kind::Named, named},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The explicit std::optional is needed because an Installation and nullopt have no common
        // type for the conditional expression.
        const StartFolder chosen = start::chooseStartFolder(
            c.home, c.current, c.installed ? std::optional(installation) : std::nullopt,
            environment);
        EXPECT_EQ(chosen.kind, c.kind);
        EXPECT_EQ(chosen.folder, c.folder);
    }
    // looking wrote nothing
    EXPECT_EQ(test::namesIn(ordinary), (std::vector<std::string>{"notes.txt", "pelox.ini"}));
    // The list of names would not show a file rewritten in place, so the content is compared as
    // well.
    EXPECT_EQ(test::readFile(stray), homeFileNaming(ordinary));
    EXPECT_EQ(test::namesIn(withCar), std::vector<std::string>{"car.mdl"});
    EXPECT_EQ(test::readFile(withCar + "/car.mdl"), Car);
    // The user's own home was chosen in several rows, yet its parent does not exist: choosing a
    // folder only names it and creates nothing.
    EXPECT_FALSE(test::exists(tree / "data"));
}

#ifndef _WIN32
TEST(StartFolder, TheUsersOwnHomeFollowsTheXdgRule) {
    using Text = std::optional<std::string>;
    struct Case {
        const char* what;
        Text dataHome, home;
        Text expected; // nothing: no home can be named
    };
    // A relative or empty XDG_DATA_HOME counts as unset, and .local/share under HOME takes its
    // place. HOME must be a full path too: "data" with "ann" leaves nothing to build on, and the
    // call throws.
    const Case cases[] = {
        {"XDG_DATA_HOME set", "/data", "/home/ann", "/data/pelox"},
        {"XDG_DATA_HOME with a slash after it", "/data/", "/home/ann", "/data/pelox"},
        {"XDG_DATA_HOME relative", "data", "/home/ann", "/home/ann/.local/share/pelox"},
        {"XDG_DATA_HOME empty", "", "/home/ann", "/home/ann/.local/share/pelox"},
        {"XDG_DATA_HOME unset", {}, "/home/ann", "/home/ann/.local/share/pelox"},
        {"XDG_DATA_HOME relative and HOME relative", "data", "ann", {}},
        {"neither set", {}, {}, {}},
        {"HOME empty", {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const start::Environment environment{c.dataHome, c.home};
        if (c.expected) {
            EXPECT_EQ(start::usersOwnHome(environment), *c.expected);
        } else {
            // The second check passes no --home and an installation, with "/" as the current
            // folder, so the choice falls to the user's own home and the same error must come
            // through.
            EXPECT_THROW(start::usersOwnHome(environment), start::StartError);
            // the window then opens with nothing: no folder to start in is named
            EXPECT_THROW(
                start::chooseStartFolder({}, "/", start::Installation{"/", "/"}, environment),
                start::StartError);
        }
    }
}
#endif

TEST(StartFolder, AFolderThatCannotBeUsedIsRefusedWithOneLineAndNothingWritten) {
    test::TempFolder tree;
    const std::string file = tree.write("a file", "");
    const std::string locked = tree.makeFolder("locked");
    struct Case {
        std::string folder;
        std::string line;
    };
    std::vector<Case> cases = {
        {file, file + " is a file, not a folder"},
        {tree / "missing", "no such folder " + tree / "missing"},
    };
#ifdef _WIN32
    // a home on a drive that is gone: the first letter no drive has
    const DWORD drives = GetLogicalDrives();
    char letter = 'D';
    // Bit 0 of the mask is drive A, so D is bit 3. With C, D and E in use the loop stops at F.
    while (letter < 'Z' && (drives & (1U << (letter - 'A'))) != 0)
        ++letter;
    const std::string gone = std::string(1, letter) + ":\\Pelox";
    cases.push_back({gone, "no such folder " + gone});
#else
    // The two folders fail for different reasons: this one can't be listed, while the read-only
    // one can be listed but lacks the execute right that entering needs. The messages must tell
    // them apart.
    cases.push_back({locked, "cannot read the folder " + locked + ": " + std::strerror(EACCES)});
    const std::string readOnly = tree.makeFolder("read only");
    cases.push_back({readOnly, "cannot enter the folder " + readOnly + ": permission denied"});
    const test::WithoutOverride asAnyUser;
    fs::permissions(locked, fs::perms::none);
    fs::permissions(readOnly, fs::perms::owner_read);
#endif
    const std::vector<std::string> before = test::namesIn(tree.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Made anew for each case, so that every attempt starts from the same folder and the check
        // after it shows that a refusal left the current folder alone.
        const test::InFolder stay(tree.path());
        try {
            start::enterStartFolder(c.folder);
            // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW
            // because the text of the error is checked too.
            ADD_FAILURE() << "entered";
        } catch (const start::StartError& error) {
            EXPECT_EQ(error.what(), c.line);
        }
        EXPECT_EQ(fs::current_path(), fs::path(tree.path()));
    }
    EXPECT_EQ(test::namesIn(tree.path()), before);
#ifndef _WIN32
    // The rights come back for two reasons: the folder "locked" is entered below, and tree has to
    // be able to empty both folders.
    fs::permissions(locked, fs::perms::owner_all);
    fs::permissions(tree / "read only", fs::perms::owner_all);
#endif

    const test::InFolder stay(tree.path());
    // The counterpart to the refusals: the folder that was refused above without its rights is
    // entered once it has them.
    start::enterStartFolder(tree / "locked");
    EXPECT_EQ(fs::current_path(), fs::path(tree / "locked"));
}
