// The built pelox read its command line before any window: these runs have no display at all,
// so a window would end them with Qt's own failure.
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace pelox;

namespace {

class PeloxProgram : public ::testing::Test {
protected:
    // The data and home folders point into the temporary tree, so a file the program writes there
    // would be found by the tests and the user's own settings stay out of play.
    test::ProgramRun run(const std::vector<std::string>& arguments) {
        return test::runProgram(PELOX_PATH, arguments, here,
                                {{"DISPLAY", ""},
                                 {"WAYLAND_DISPLAY", ""},
                                 {"QT_QPA_PLATFORM", ""},
                                 {"XDG_DATA_HOME", tree / "data"},
                                 {"HOME", tree / "home"}});
    }

    // Must stay declared before here, whose initializer makes a folder in it.
    test::TempFolder tree;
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
    EXPECT_TRUE(test::namesIn(here).empty());
    // Answering must not even create the data folder.
    EXPECT_FALSE(test::exists(tree / "data"));
}

TEST_F(PeloxProgram, RefusesABadCommandLineWithOneLineAndTheUsage) {
    const std::string usage = "Usage: pelox [--home DIR]\n"
                              "  or:  pelox --check FILE...\n"
                              "Try 'pelox --help' for more information.\n";
    // Each line is the complete first line of output; the shared usage text follows it. Status 2
    // marks a bad command line, against 1 for a home that cannot be used.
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
        EXPECT_EQ(refused.status, 2) << line.line;
        // Compared whole, so a further message or a missing line break fails as well.
        EXPECT_EQ(refused.output, line.line + usage);
    }
    EXPECT_TRUE(test::namesIn(here).empty());
}

TEST_F(PeloxProgram, AHomeThatCannotBeUsedEndsItBeforeAnythingIsWritten) {
    const std::string file = tree.write("a file", "");
    // The command line itself is well formed here, so the answer is the one line without the
    // usage. The first home exists but is a file, the second does not exist, and each gets its own
    // wording.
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
        EXPECT_EQ(refused.output, home.line);
    }
    EXPECT_TRUE(test::namesIn(here).empty());
    EXPECT_EQ(test::readFile(file), "");
    EXPECT_FALSE(test::exists(tree / "data"));
    // The missing home must be refused, not made.
    EXPECT_FALSE(test::exists(tree / "missing"));
}
