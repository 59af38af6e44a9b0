// Windows' rules for finding a program and writing its command line, checked on every system:
// the lines are read back as cmd.exe and the C runtime read them, in code written here again so
// the tests do not trust the code they test. Under Wine the same lines run for real
// (vaskit_windows_test).

#include "platform/windows_command.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace pelox::platform;

namespace {

using Words = std::vector<std::string>;

const std::string System = "C:\\Windows\\system32";
const std::string Cmd = "cmd.exe /e:ON /v:OFF /d /c ";

// The words the C runtime makes of a command line (its rules since 2008).
Words runtimeWords(const std::string& line) {
    Words words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size())
            break;
        std::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                word.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    word += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    word += '"'; // "" inside quotes stands for one
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                word.append(backslashes, '\\');
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')))
                    word += line[i++];
            }
        }
        words.push_back(word);
    }
    return words;
}

// What cmd.exe runs for a batch line: the text after /c without its outer quotes, once it has
// checked that none of its own characters stands outside a pair of quotes. Empty when the line
// is not of that form or one does.
std::string cmdCommand(const std::string& line) {
    if (!line.starts_with(Cmd + "\"") || !line.ends_with('"') || line.size() < Cmd.size() + 2)
        return {};
    const std::string command = line.substr(Cmd.size() + 1, line.size() - Cmd.size() - 2);
    bool quoted = false;
    for (const char c : command) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '%' || c == '\n' || c == '\r' || c == '\0')
            return {}; // expanded or cut even inside quotes
        else if (!quoted && std::string_view("&|<>()^").find(c) != std::string_view::npos)
            return {};
    }
    return quoted ? std::string() : command;
}

// Hostile names as a ROM or an option may bring them.
const Words Hostile = {
    "Game&pwn&.rom",
    "a&b.rom",
    "^^caret^",
    "a|b",
    "<in>out>",
    "(paren)",
    "bang!x!",
    "two words",
    "",
    "say \"hi\"",
    "\"",
    "a\"&calc&\"b",
    "end\\",
    "mid\\\"x",
    "C:\\my roms\\",
    "C:\\roms\\a.rom",
    "tab\there",
    "it's `x`",
    "semi;co,eq=",
    "@at",
    "\xc3\xa9t\xc3\xa9",
    "-fullscreen",
    "a*b?",
};

TEST(WindowsStart, AProgramGetsTheRuntimesQuoting) {
    const std::string program = "C:\\Program Files\\emu\\run.exe";
    Words arguments = Hostile;
    arguments.push_back("%PATH% 100%"); // no shell reads it
    arguments.push_back("two\nlines");
    const WindowsStart start = windowsStart(program, arguments, System);
    ASSERT_EQ(start.refused, "");
    EXPECT_EQ(start.application, program);
    Words expected{program};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(runtimeWords(start.commandLine), expected);
    // the exact line for the plain cases, as it has always been written
    EXPECT_EQ(windowsStart("C:\\emu\\run.COM",
                           {"plain", "two words", "", "say \"hi\"", "ends\\", "C:\\with blank\\",
                            "back\\\\slash"},
                           System)
                  .commandLine,
              R"(C:\emu\run.COM plain "two words" "" "say \"hi\"" ends\ "C:\with blank\\" )"
              R"(back\\slash)");
}

TEST(WindowsStart, ABatchFileRunsThroughTheSystemsCmdWithEveryArgumentQuoted) {
    struct Case {
        std::string program, system, application;
    };
    const Case cases[] = {
        {"C:\\emu\\run.bat", System, System + "\\cmd.exe"},
        {"C:\\emu\\RUN.BAT", "D:\\WINNT\\System32\\", "D:\\WINNT\\System32\\cmd.exe"},
        {"C:\\emu dir & more\\Run.Cmd", System, System + "\\cmd.exe"},
        {"\\\\server\\share\\run.cmd", System, System + "\\cmd.exe"},
        {"C:\\emu\\run.bat. .", System, System + "\\cmd.exe"}, // Windows opens run.bat
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const WindowsStart start = windowsStart(c.program, Hostile, c.system);
        ASSERT_EQ(start.refused, "");
        EXPECT_EQ(start.application, c.application);
        const std::string command = cmdCommand(start.commandLine);
        ASSERT_NE(command, "") << start.commandLine;
        Words expected{c.program};
        expected.insert(expected.end(), Hostile.begin(), Hostile.end());
        EXPECT_EQ(runtimeWords(command), expected) << start.commandLine;
    }
    // quotes only where cmd.exe could see something of its own, or where "%~1" would end in \"
    EXPECT_EQ(windowsStart("C:\\emu\\run.bat",
                           {"-x", "C:\\roms\\a.rom", "Game&pwn&.rom", "", "a\"b", "end\\", "^",
                            "mid\\\"x", "two words"},
                           System)
                  .commandLine,
              Cmd + R"(""C:\emu\run.bat" -x C:\roms\a.rom "Game&pwn&.rom" "" "a""b" "end\\" "^" )"
                    R"("mid\\""x" "two words"")");
    EXPECT_EQ(windowsStart("C:\\emu\\run.bat", {}, System).commandLine,
              Cmd + R"(""C:\emu\run.bat"")");
}

TEST(WindowsStart, RefusesWhatCmdWouldChangeWhateverTheQuoting) {
    struct Case {
        std::string program;
        Words arguments;
        std::string refused;
    };
    const std::string batch = "C:\\emu\\run.bat";
    const Case cases[] = {
        {batch,
         {"ok", "%USERNAME%.rom"},
         "the argument \"%USERNAME%.rom\" holds a %, which cmd.exe would expand"},
        {batch, {"100%"}, "the argument \"100%\" holds a %, which cmd.exe would expand"},
        {batch,
         {"50% and 60%"},
         "the argument \"50% and 60%\" holds a %, which cmd.exe would expand"},
        {batch,
         {"two\nlines"},
         R"(the argument "two\nlines" holds a line break, where cmd.exe would end the command)"},
        {batch,
         {"cr\rhere"},
         R"(the argument "cr\rhere" holds a line break, where cmd.exe would end the command)"},
        {batch,
         {std::string("nul\0x", 5)},
         R"(the argument "nul\0x" holds a NUL byte, where the command line would end)"},
        {"C:\\100%\\run.bat", {}, "the batch file's path holds a %, which cmd.exe would expand"},
        {"C:\\a\"b\\run.cmd",
         {},
         "the batch file's path holds a double quote, which cmd.exe cannot take"},
        {"C:\\line\nbreak\\run.bat",
         {},
         "the batch file's path holds a line break, where cmd.exe would end the command"},
        {"run.bat",
         {},
         "the batch file's path is not a full path: cmd.exe would look for it in its current "
         "folder"},
        {"emu\\run.bat",
         {},
         "the batch file's path is not a full path: cmd.exe would look for it in its current "
         "folder"},
        {"C:\\emu\\run.exe",
         {std::string("nul\0x", 5)},
         R"(the argument "nul\0x" holds a NUL byte, where the command line would end)"},
        {"C:\\" + std::string(250, 'd') + "\\日本.bat", // counted as Windows counts
         {},
         "the batch file's path is 260 characters long, and cmd.exe runs none longer than 259"},
    };
    for (const Case& c : cases) {
        const WindowsStart start = windowsStart(c.program, c.arguments, System);
        // one line that shows the argument whole
        EXPECT_EQ(start.refused, c.refused) << c.program;
        EXPECT_EQ(start.commandLine, "") << c.program;
        EXPECT_EQ(start.application, "") << c.program;
    }
}

// A batch file's path up to the length cmd.exe takes is run, whatever its characters; the
// length is counted in UTF-16 units, as Windows counts it.
TEST(WindowsStart, ABatchFilesPathIsCountedAsWindowsCountsIt) {
    const struct {
        std::string text;
        std::size_t length;
    } lengths[] = {{"", 0},     {"abc", 3}, {"é", 1},   {"Café", 4},
                   {"日本", 2}, {"🎮", 2},   {"a𝄞b", 4}, {"\xEF\xBF\xBD", 1}};
    for (const auto& c : lengths)
        EXPECT_EQ(windowsLength(c.text), c.length) << c.text;
    const std::string longest = "C:\\" + std::string(MaxBatchPath - 13, 'd') + "\\🎮run.bat";
    ASSERT_EQ(windowsLength(longest), MaxBatchPath);
    EXPECT_EQ(windowsStart(longest, {"Pokémon"}, System).refused, "");
}

TEST(WindowsProgramNames, ACommandWithoutAnExtensionTakesPathextsStartableOnes) {
    struct Case {
        std::string command;
        std::optional<std::string> pathext;
        Words names;
    };
    const Words four = {"record.COM", "record.EXE", "record.BAT", "record.CMD"};
    const Case cases[] = {
        {"record", std::nullopt, four},
        {"record", "", four},
        {"record", " ; ", four},
        {"record", ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC", four},
        {"record", ".VBS;.bat;.JS;.exe", {"record.bat", "record.exe"}},
        {"record", " .Cmd ; .EXE;;.cmd;.exe", {"record.Cmd", "record.EXE"}},
        {"record", ".VBS;.JS", {}},
        {"record", "EXE;.EX;.EXEC", {}},
        {"RECORD.EXE", ".VBS", {"RECORD.EXE"}},
        {"run.Bat", std::nullopt, {"run.Bat"}},
        {"emu.cmd", ".EXE", {"emu.cmd"}},
        {"dosbox-0.74", ".EXE", {"dosbox-0.74.EXE"}},
        {"record.vbs", ".VBS;.EXE", {"record.vbs.EXE"}}, // a script is never run
        {"RECORD", ".exe;.bat", {"RECORD.exe", "RECORD.bat"}},
    };
    for (const Case& c : cases) {
        const auto pathext = c.pathext ? std::optional<std::string_view>(*c.pathext) : std::nullopt;
        EXPECT_EQ(windowsProgramNames(c.command, pathext), c.names)
            << c.command << " with PATHEXT " << c.pathext.value_or("unset");
    }
}

TEST(WindowsPaths, AFullPathHasADriveAndARootOrIsAShare) {
    for (const char* path : {"C:\\", "c:/roms", "Z:\\a b\\run.bat", "\\\\server\\share"})
        EXPECT_TRUE(isWindowsAbsolutePath(path)) << path;
    for (const char* path :
         {"", "C:", "C:run.bat", "\\run.bat", "run.bat", "/usr/bin/x", "roms\\a"})
        EXPECT_FALSE(isWindowsAbsolutePath(path)) << path;
}

} // namespace
