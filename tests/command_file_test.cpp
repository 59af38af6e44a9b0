/*
 * Checks the launch command file from both sides: how a CommandFile turns into text and disk
 * content, and how parse and read take it back or refuse it. The tests start from one filled-in
 * sample, compare whole objects after a round trip, and change single fields or lines to reach the
 * edge cases. Refusals are recognised by fragments of the LaunchFileError message, so rewording
 * those messages breaks tests here. The disk tests work inside a temporary folder of their own.
 */
#include "launchfile/command_file.h"
#include "launchfile/launchfile_error.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace pelox::test {
namespace {

using launchfile::CommandFile;
using launchfile::LaunchFileError;

#ifdef _WIN32
// A name is UTF-8 inside the program there; what older files held is read elsewhere.
const std::string RomFolder = "/roms/\xc3\xa9t\xc3\xa9";
#else
// The letter t ends the hex escape before it. A letter from a to f in its place would be read as
// part of the escape.
const std::string RomFolder = "/roms/\xe9t\xe9"; // not UTF-8: bytes as they stand
#endif

CommandFile sample() {
    CommandFile file;
    file.commandMode = 1;
    file.homeFolder = "/home/me/pelox";
    file.tempFolder = "/tmp/peloxtmp-1000";
    file.emuCommand = "DOSBOX";
    file.emuFolder = "/opt/my emu, \"new\"";
    file.romName = "GreatA~1.rom";
    file.romFolder = RomFolder;
    file.optionText = R"( -a "two words" -b)";
    file.extensions = {"ROM", "BIN"};
    return file;
}

// Turns the outcome into a string that can be searched. Content that parses without an error gives
// "parsed", which matches none of the expected fragments, so a wrongly accepted file fails its
// case.
std::string errorOf(std::string_view content) {
    try {
        CommandFile::parse(content);
    } catch (const LaunchFileError& error) {
        return error.what();
    }
    return "parsed";
}

TEST(CommandFile, WritesItsLinesAndReadsThemBackTheSame) {
    const CommandFile file = sample();
    // The count line is derived from the list: two extensions give " 2 ", then one line each, then
    // the closing "nil".
    EXPECT_EQ(file.text(), crlf({" 1 ", "/home/me/pelox", "/tmp/peloxtmp-1000", "DOSBOX",
                                 "/opt/my emu, \"new\"", "GreatA~1.rom", RomFolder,
                                 R"( -a "two words" -b)", " 2 ", "ROM", "BIN", "nil"}));
    EXPECT_EQ(CommandFile::parse(file.text()), file);

    TempFolder root;
    const std::string path = root / "pelox.cmd";
    file.write(path);
    EXPECT_EQ(readFile(path), file.text());
    EXPECT_EQ(CommandFile::read(path), file);

    // an empty mode stays an empty line; no extensions count as 0
    CommandFile bare = sample();
    bare.commandMode = {};
    bare.extensions.clear();
    EXPECT_TRUE(bare.text().starts_with("\r\n"));
    // The leading line break in the searched text makes " 0 " a whole line, and "nil" must follow
    // it directly.
    EXPECT_NE(bare.text().find("\r\n 0 \r\nnil\r\n"), std::string::npos);
    EXPECT_EQ(CommandFile::parse(bare.text()), bare);
}

TEST(CommandFile, AcceptsEveryLineEnd) {
    const std::string text = sample().text();
    for (const std::string_view end : {"\n", "\r"}) {
        std::string other;
        for (std::size_t at = 0; at < text.size(); ++at) {
            // Each two-byte line end becomes the single byte under test; the extra increment steps
            // over its second half, which would otherwise be copied too. Near the end of the text,
            // compare simply takes the shorter remainder.
            if (text.compare(at, 2, "\r\n") == 0) {
                other += end;
                ++at;
            } else {
                other += text[at];
            }
        }
        EXPECT_EQ(CommandFile::parse(other), sample());
    }
}

TEST(CommandFile, RefusesALineBreakInsideAValue) {
    TempFolder root;
    for (const char* value : {"a\nb", "a\rb"}) {
        CommandFile file = sample();
        file.romFolder = value;
        EXPECT_THROW(file.text(), LaunchFileError);
        EXPECT_THROW(file.write(root / "pelox.cmd"), LaunchFileError);
        // A refused value must not leave even an empty file behind, so the refusal has to come
        // without the target being created.
        EXPECT_FALSE(exists(root / "pelox.cmd"));
    }
}

TEST(CommandFile, SaysWhichLineIsWrong) {
    const auto lines = [](std::string_view mode, std::string_view count, std::string_view last) {
        return crlf({mode, "/h", "/t", "EMU", "/e", "g.rom", "/r", "", count, "ROM", last});
    };
    // The NUL case passes its length of 3 because a plain C string would end at the NUL byte.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "is empty"},
        {std::string("\x01\0x", 3), "NUL bytes"},
        {crlf({" 1 ", "/h"}), "is short: it ends after line 2, line 3 is missing"},
        {lines("one", " 1 ", "nil"), "line 1: the command mode \"one\""},
        {lines("-1 ", " 1 ", "nil"), "line 1"},
        {lines(" 1 ", "two", "nil"), "line 9: the extension count \"two\" is no number"},
        {lines(" 1 ", " 2147483647 ", "nil"), "line 9: the extension count 2147483647 is "
                                              "outside 0 to the limit of 1000"},
        {lines(" 1 ", "-3 ", "nil"), "outside 0 to the limit of 1000"},
        {lines(" 1 ", " 1 ", "end"), "line 11: \"nil\" expected"},
        {crlf({" 1 ", "/h", "/t", "", "/e", "g.rom", "/r", "", " 0 ", "nil"}),
         "line 4: no emulator command"},
        {crlf({" 1 ", "/h", "/t", "EMU", "/e", "", "/r", "", " 0 ", "nil"}), "line 6: no ROM name"},
    };
    for (const auto& [content, message] : cases)
        EXPECT_NE(errorOf(content).find(message), std::string::npos)
            << errorOf(content) << " for " << content;
}

TEST(CommandFile, ReadsOnlyASmallRegularFileAndNeverBlocks) {
    TempFolder root;
#ifndef _WIN32
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test instead of failing it.
    const std::string fifo = root / "fifo.cmd";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
#endif
    // One byte over the limit: 1,048,577 bytes.
    const std::string large = root.write("large.cmd", std::string(1024 * 1024 + 1, 'x'));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {root / "missing.cmd", "missing.cmd"},
        {root.makeFolder("folder.cmd"), "it is a folder"},
#ifndef _WIN32
        {fifo, "it is not a regular file"},
#endif
        {large, "it is larger than 1 MiB"},
    };
    // Each error must name the path as well as the reason.
    for (const auto& [path, message] : cases) {
        try {
            CommandFile::read(path);
            ADD_FAILURE() << path << " was read";
        } catch (const LaunchFileError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace pelox::test
