// The command line, read before any window: a table of lines it takes and lines it refuses.
#include "start/command_line.h"
#include "start/start_error.h"

#include <gtest/gtest.h>

using namespace pelox::start;
using Mode = CommandLine::Mode;

namespace {

// An unset home means that the option was not given. An empty name is something else, and is
// refused.
struct Good {
    std::vector<std::string> arguments;
    Mode mode;
    std::optional<std::string> home;
    std::vector<std::string> files;
};

// The line is the whole message, compared for equality, so a change of wording must be made here
// too.
struct Bad {
    std::vector<std::string> arguments;
    std::string line;
};

// The brackets keep an empty argument visible: "--home" and "" give " [--home] []".
std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments)
        text += " [" + argument + "]";
    return text;
}

} // namespace

TEST(CommandLine, TakesTheOptionsGnuStyle) {
    // A name may be cut while one option fits it: "--ho" can only be --home, "--he" only --help.
    // The value starts after the first "=", so "--home=a=b" gives "a=b". Files may stand on either
    // side of --check, "-" is taken as a file, and "--" ends the options, which lets "--odd.mdl"
    // through as one.
    const Good lines[] = {
        {{}, Mode::Window, {}, {}},
        {{"--home", "/games/emu"}, Mode::Window, "/games/emu", {}},
        {{"--home=my games"}, Mode::Window, "my games", {}},
        {{"--home=a=b"}, Mode::Window, "a=b", {}},
        {{"--ho", "x"}, Mode::Window, "x", {}},             // shortened while unambiguous
        {{"--home", "--help"}, Mode::Window, "--help", {}}, // a value is the next word, whatever
        {{"--home", "-"}, Mode::Window, "-", {}},
        {{"--home", "a", "--home", "b"}, Mode::Window, "b", {}}, // the last one counts
        {{"--help"}, Mode::Help, {}, {}},
        {{"--he"}, Mode::Help, {}, {}},
        {{"--help", "--no-such-option"}, Mode::Help, {}, {}}, // answered at once
        {{"--home", "x", "--version"}, Mode::Version, "x", {}},
        {{"--version"}, Mode::Version, {}, {}},
        {{"--v"}, Mode::Version, {}, {}},
        {{"--check", "a.mdl"}, Mode::Check, {}, {"a.mdl"}},
        {{"--check", "a.mdl", "B.MDL"}, Mode::Check, {}, {"a.mdl", "B.MDL"}},
        {{"a.mdl", "--check", "b.mdl"}, Mode::Check, {}, {"a.mdl", "b.mdl"}},
        {{"--check", "-", "--", "--odd.mdl"}, Mode::Check, {}, {"-", "--odd.mdl"}},
        {{"--ch", "a.mdl"}, Mode::Check, {}, {"a.mdl"}},
    };
    for (const Good& good : lines) {
        SCOPED_TRACE(joined(good.arguments));
        const CommandLine line = parseCommandLine(good.arguments);
        EXPECT_EQ(line.mode, good.mode);
        EXPECT_EQ(line.home, good.home);
        EXPECT_EQ(line.files, good.files);
    }
}

TEST(CommandLine, RefusesWhatItDoesNotTakeWithOneLine) {
    // A name may be cut but not lengthened: "--homes" is unknown. "--h" fits two options, so both
    // are listed. A cut name is reported in full, as "--ho" without a value shows. In "--check
    // --home x" the x goes to --home, which leaves no file to check.
    const Bad lines[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--homes", "x"}, "unrecognized option '--homes'"},
        {{"-h"}, "unrecognized option '-h'"},
        {{"-home", "x"}, "unrecognized option '-home'"},
        {{"--=x"}, "unrecognized option '--=x'"},
        {{"--homes=x"}, "unrecognized option '--homes=x'"},
        {{"--h"}, "option '--h' is ambiguous; possibilities: '--help' '--home'"},
        {{"--home"}, "option '--home' requires an argument"},
        {{"--ho"}, "option '--home' requires an argument"},
        {{"--home="}, "option '--home' requires a folder, not an empty name"},
        {{"--home", ""}, "option '--home' requires a folder, not an empty name"},
        {{"--help=yes"}, "option '--help' doesn't allow an argument"},
        {{"--version="}, "option '--version' doesn't allow an argument"},
        {{"--check"}, "option '--check' requires at least one file"},
        {{"--check", "--home", "x"}, "option '--check' requires at least one file"},
        {{"game.rom"}, "extra operand 'game.rom'"},
        {{"--home", "x", "y"}, "extra operand 'y'"},
        {{"--", "--home"}, "extra operand '--home'"},
        {{"--bogus", "--help"}, "unrecognized option '--bogus'"}, // what comes first is said
    };
    for (const Bad& bad : lines) {
        SCOPED_TRACE(joined(bad.arguments));
        try {
            parseCommandLine(bad.arguments);
            // Reached only when the line was accepted, which would otherwise pass unnoticed.
            ADD_FAILURE() << "taken";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.what(), bad.line);
        }
    }
}

TEST(CommandLine, HelpNamesEveryOptionAndVersionTheProjectsVersion) {
    const std::string help = helpText();
    // The help has to open with the usage text as far as its closing hint, so the two must agree
    // up to "Try".
    EXPECT_TRUE(help.starts_with(usageText().substr(0, usageText().find("Try"))));
    for (const char* option : {"--home DIR", "--check FILE...", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // PELOX_VERSION has to be a string literal, since it is joined to its neighbours at compile
    // time.
    EXPECT_EQ(versionText(), "pelox (Pelox 95) " PELOX_VERSION "\n");
    EXPECT_TRUE(usageText().ends_with("Try 'pelox --help' for more information.\n"));
}
