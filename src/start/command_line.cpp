/*
 * Turns the program's arguments into a CommandLine, or throws UsageError with the line to say.
 * parseCommandLine walks the arguments once, sorting them into options and operands, and has
 * findOption match each long option against the LongOptions table. Operands are judged only after
 * the walk, since a --check that allows them may come after them. The usage, help and version
 * texts are built here too, the first two from the same Usage lines.
 */
#include "start/command_line.h"

#include "platform/texts.h"
#include "start/start_error.h"

#include <array>
#include <string_view>

namespace pelox::start {
namespace {

enum class Option { Help, Version, Home, Check };

// One row of the table that findOption searches; a new row also needs its case in the switch of
// parseCommandLine.
struct LongOption {
    std::string_view name;
    Option option;
    bool takesValue;
};

constexpr std::array<LongOption, 4> LongOptions{{
    {"help", Option::Help, false},
    {"version", Option::Version, false},
    {"home", Option::Home, true},
    {"check", Option::Check, false},
}};

constexpr const char* Usage = "Usage: pelox [--home DIR]\n"
                              "  or:  pelox --check FILE...\n";

// The option "--name" or "--name=value" stands for: the one of that name, else the only one
// the name begins.
const LongOption& findOption(const std::string& argument) {
    // Without a '=' find gives npos and the whole argument is kept. The caller has checked for the
    // leading "--", which substr(2) relies on.
    const std::string_view written = std::string_view(argument).substr(0, argument.find('='));
    const std::string_view name = written.substr(2);
    const LongOption* found = nullptr;
    std::string candidates;
    for (const LongOption& option : LongOptions) {
        // A full name wins at once, even if it also begins a longer one.
        if (option.name == name)
            return option;
        // "--he" begins only help and finds it. "--h" begins help and then home: the second match
        // sets found back to null, and candidates, no longer empty, keeps it null for further
        // matches. An empty name, as in "--=x", would begin every option and so matches none.
        if (!name.empty() && option.name.starts_with(name)) {
            found = candidates.empty() ? &option : nullptr;
            candidates += " '--" + std::string(option.name) + "'";
        }
    }
    if (found)
        return *found;
    if (candidates.empty())
        throw UsageError("unrecognized option '" + argument + "'");
    throw UsageError("option '" + std::string(written) +
                     "' is ambiguous; possibilities:" + candidates);
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool checking = false;
    // Set by the first "--"; from then on even "--check" is an operand, and so is a second "--".
    bool optionsEnded = false;
    std::vector<std::string> operands;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" counts as an operand, not as an option.
        if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!argument.starts_with("--"))
            throw UsageError("unrecognized option '" + argument + "'");
        const std::size_t equals = argument.find('=');
        const LongOption& option = findOption(argument);
        // Messages give the option's full name, even when it was written shortened.
        const std::string name = "--" + std::string(option.name);
        std::optional<std::string> value;
        // "--home=" gives an empty value, which is not the same as no value: it does not reach for
        // the next argument and is refused further down as an empty name.
        if (equals != std::string::npos)
            value = argument.substr(equals + 1);
        if (value && !option.takesValue)
            throw UsageError("option '" + name + "' doesn't allow an argument");
        if (!value && option.takesValue) {
            if (i + 1 == arguments.size())
                throw UsageError("option '" + name + "' requires an argument");
            // The next argument is taken whatever it looks like, so "--home --check" names a
            // folder "--check". Moving i on keeps the loop from reading it again as an option.
            value = arguments[++i];
        }
        switch (option.option) {
        case Option::Help:
            line.mode = CommandLine::Mode::Help;
            // Later arguments are not looked at, so a mistake after --help goes unreported, while
            // one before it has already thrown.
            return line;
        case Option::Version:
            line.mode = CommandLine::Mode::Version;
            return line;
        case Option::Home:
            if (value->empty())
                throw UsageError("option '--home' requires a folder, not an empty name");
            // With --home given more than once, the last one counts.
            line.home = *value;
            break;
        case Option::Check:
            // Only noted here: the files are operands, so "a --check b" checks both a and b.
            checking = true;
            break;
        }
    }
    if (checking) {
        if (operands.empty())
            throw UsageError("option '--check' requires at least one file");
        line.mode = CommandLine::Mode::Check;
        line.files = std::move(operands);
    } else if (!operands.empty()) {
        // Only --check takes operands. The first one is named, however many there are.
        throw UsageError("extra operand '" + operands.front() + "'");
    }
    // Without --check, --help or --version the mode is still Window, its default.
    return line;
}

std::string usageText() {
    return std::string(Usage) + "Try 'pelox --help' for more information.\n";
}

std::string helpText() {
    return std::string(Usage) +
           "A front end for emulators: pick an emulator, a ROM and its options, and press GO.\n"
           "\n"
           "      --home DIR       start in the folder DIR (its folder mine, or the folder its\n"
           "                         pelox.ini names, is the home folder as always)\n"
           "      --check FILE...  check model files: each fault as FILE:LINE: ... on standard\n"
           "                         output, then how many models and faults there were\n"
           "      --help           show this help and exit\n"
           "      --version        show the version and exit\n"
           "\n"
           "Without --home, Pelox starts in the current folder. An installed Pelox started in a\n"
           "folder that is not a Pelox home (one holding a model file, a folder mine, or a\n"
           "pelox.ini that names another folder) starts in a home of your own instead,\n" +
           platform::UsersData.shown +
           ", made and seeded with the example\n"
           "emulators on first use.\n"
           "\n"
           "Exit status: 0 when all went well, 2 for a command line Pelox does not take, 1 for\n"
           "any other failure. With --check: 0 when no model has a fault, 1 when one has, 3\n"
           "when a file cannot be read or is not a regular file, 2 for a command line mistake.\n";
}

std::string versionText() {
    return "pelox (Pelox 95) " PELOX_VERSION "\n";
}

} // namespace pelox::start
