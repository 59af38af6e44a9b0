// The built pelox read its command line before any window: these runs have no display at all,
// so a window would end them with Qt's own failure.
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace pelox;

namespace {

class PeloxProgram : public ::testing::Test {
protected:
    // Empty display variables leave Qt no screen to open, so a run that got as far as a window
    // would fail. The home variables point into the tree: a run that made a home of its own would
    // leave it under data, where the tests look for it.
    test::ProgramRun run(const std::vector<std::string>& arguments) {
        return test::runProgram(PELOX_PATH, arguments, here,
                                {{"DISPLAY", ""},
                                 {"WAYLAND_DISPLAY", ""},
                                 {"QT_QPA_PLATFORM", ""},
                                 {"XDG_DATA_HOME", tree / "data"},
                                 {"HOME", tree / "home"}});
    }

    test::TempFolder tree;
    // Declared after tree because its initializer makes a folder in it; members are built in the
    // order they are declared.
    std::string here = tree.makeFolder("here");
};

} // namespace

TEST_F(PeloxProgram, AnswersHelpAndVersionWithoutADisplay) {
    const test::ProgramRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "pelox (Pelox 95) " PELOX_VERSION "\n");
    const test::ProgramRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: pelox [--home DIR]\n")) << help.output;
    // Neither answer may leave a trace, in the working folder or in the place where a home would
    // be made.
    EXPECT_TRUE(test::namesIn(here).empty());
    EXPECT_FALSE(test::exists(tree / "data"));
}

TEST_F(PeloxProgram, RefusesABadCommandLineWithOneLineAndTheUsage) {
    const std::string usage = "Usage: pelox [--home DIR]\n"
                              "  or:  pelox --check FILE...\n"
                              "Try 'pelox --help' for more information.\n";
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } lines[] = {
        {{"--bogus"}, "pelox: unrecognized option '--bogus'\n"},
        {{"--home"}, "pelox: option '--home' requires an argument\n"},
        {{"game.rom"}, "pelox: extra operand 'game.rom'\n"},
    };
    for (const auto& line : lines) {
        const test::ProgramRun refused = run(line.arguments);
        // Status 2 marks a command line that cannot be used. A home that cannot be used gives 1
        // and a model that could not be read gives 3, as the tests below expect.
        EXPECT_EQ(refused.status, 2) << line.line;
        EXPECT_EQ(refused.output, line.line + usage);
    }
    EXPECT_TRUE(test::namesIn(here).empty());
}

TEST_F(PeloxProgram, AHomeThatCannotBeUsedEndsItBeforeAnythingIsWritten) {
    const std::string file = tree.write("a file", "");
    const struct {
        std::string home;
        std::string line;
    } homes[] = {
        {file, "pelox: " + file + " is a file, not a folder\n"},
        {tree / "missing", "pelox: no such folder " + tree / "missing" + "\n"},
    };
    for (const auto& home : homes) {
        const test::ProgramRun refused = run({"--home", home.home});
        EXPECT_EQ(refused.status, 1) << home.line;
        // The whole output is compared, so this refusal must come without the usage text that
        // follows a bad option.
        EXPECT_EQ(refused.output, home.line);
    }
    EXPECT_TRUE(test::namesIn(here).empty());
    EXPECT_EQ(test::readFile(file), "");
    EXPECT_FALSE(test::exists(tree / "data"));
    EXPECT_FALSE(test::exists(tree / "missing"));
}

// The check's answer goes to standard output, so it can be kept in a file; what could not be read
// goes to standard error.
TEST_F(PeloxProgram, ChecksModelsOnStandardOutputWithTheExitCodesItGives) {
    const std::string good = tree.write(
        "good.mdl", test::crlf({"-extentions", "1", "rom", "-emulator command", "emu", "1"}));
    const std::string bad = tree.write(
        "bad.mdl", test::crlf({"-extentions", "1", ".rom", "-emulator command", "emu", "1"}));
    const std::string out = tree / "out";
    // standard output alone, into a file, as a user keeps it
    const auto check = [&](std::vector<std::string> files) {
        // After -c and its script, sh takes the next word as $0 and the rest as "$@", so the
        // program's path must come right before the files. As the script sends standard output to
        // $OUT, the run's own output is left with what pelox wrote to standard error.
        files.insert(files.begin(), {"-c", "\"$0\" --check \"$@\" >\"$OUT\"", PELOX_PATH});
        return test::runProgram("/bin/sh", files, here, {{"OUT", out}, {"DISPLAY", ""}});
    };
    const struct {
        std::vector<std::string> files;
        int status;
        std::string kept;
        std::string said;
    } runs[] = {
        {{good}, 0, "1 model checked: no faults\n", ""},
        {{good, bad},
         1,
         bad + ":3: the extension \".rom\" has a dot, so it lists no file; write rom, without the "
               "dot\n2 models checked: 1 fault in 1 file\n",
         ""},
        {{"/dev/null"},
         3,
         "0 models checked: no faults; 1 file not read\n",
         "pelox: cannot read /dev/null: it is not a regular file\n"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.files.back());
        const test::ProgramRun checked = check(run.files);
        EXPECT_EQ(checked.status, run.status);
        EXPECT_EQ(test::readFile(out), run.kept);
        EXPECT_EQ(checked.output, run.said);
    }
    const test::ProgramRun noFile = run({"--check"});
    EXPECT_EQ(noFile.status, 2);
    // Only the beginning is compared here, so what follows the first line is left open.
    EXPECT_TRUE(noFile.output.starts_with("pelox: option '--check' requires at least one file\n"))
        << noFile.output;
    EXPECT_TRUE(test::namesIn(here).empty());
}
