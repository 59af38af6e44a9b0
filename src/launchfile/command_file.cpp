/*
 * Converts a launch command between a CommandFile value and its line-based text. Both ways out,
 * text() and write(), take their lines from linesOf, while read() loads a file of bounded size and
 * hands it to parse(), which picks values out by line number. The order in linesOf and the numbers
 * used in parse() are therefore one format and must change together. Errors of the file layers are
 * caught here and thrown on as LaunchFileError.
 */
#include "launchfile/command_file.h"

#include "launchfile/launchfile_error.h"
#include "platform/platform_error.h"
#include "platform/small_file.h"
#include "platform/text_encoding.h"
#include "textfiles/field_reader.h"
#include "textfiles/file_error.h"
#include "textfiles/line_writer.h"

#include <optional>

namespace pelox::launchfile {
namespace {

using textfiles::LineWriter;
using textfiles::Number;

// Far more than any real launch needs; a larger file is no launch command file.
constexpr std::size_t MaxFileSize = 1024 * 1024;
constexpr long long MaxExtensions = 1000;

// Each line as the program keeps its names: one written before names were UTF-8 is taken in
// the code page of its day (platform/text_encoding.h).
std::vector<std::string> splitLines(std::string_view content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Empty lines are kept, since a value is known only by its line number: "3\r\n\r\nnil" gives
    // "3", "" and "nil".
    for (std::size_t at = 0; at < content.size(); ++at) {
        if (content[at] != '\r' && content[at] != '\n')
            continue;
        lines.push_back(platform::textFromFile(std::string(content.substr(start, at - start))));
        // CR LF is one line end; without this skip, each would add an empty line and shift the
        // values after it.
        if (content[at] == '\r' && at + 1 < content.size() && content[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    // A last line without a line end still counts, while a line end at the very end adds no empty
    // line.
    if (start < content.size())
        lines.push_back(platform::textFromFile(std::string(content.substr(start))));
    return lines;
}

// A number in print form (blanks around it); a blank line is an empty number.
std::optional<Number> number(std::string_view line) {
    if (line.find_first_not_of(' ') == std::string_view::npos)
        return Number();
    if (const auto value = textfiles::parseWholeNumber(line))
        return Number(*value);
    // Nothing is returned only for text that is no number, so a caller can tell it from a blank
    // line.
    return std::nullopt;
}

// Being noreturn, it lets parse() use an optional right after the check that calls this.
[[noreturn]] void garbled(std::size_t line, const std::string& what) {
    throw LaunchFileError("line " + std::to_string(line) + ": " + what);
}

std::vector<std::string> linesOf(const CommandFile& file) {
    std::vector<std::string> lines{
        LineWriter::valueForm(file.commandMode),
        file.homeFolder,
        file.tempFolder,
        file.emuCommand,
        file.emuFolder,
        file.romName,
        file.romFolder,
        file.optionText,
        LineWriter::printForm(static_cast<long long>(file.extensions.size()))};
    lines.insert(lines.end(), file.extensions.begin(), file.extensions.end());
    lines.emplace_back("nil");
    // Runs once all lines are gathered, so the extensions are checked too. A lone CR is refused as
    // well, because splitLines ends a line there.
    for (const std::string& line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos)
            throw LaunchFileError("\"" + line + "\" holds a line break, which " +
                                  std::string(CommandFileName) + " cannot carry");
    }
    return lines;
}

} // namespace

std::string CommandFile::text() const {
    std::string content;
    for (const std::string& line : linesOf(*this))
        content += line + "\r\n";
    return content;
}

void CommandFile::write(const std::string& path) const {
    // Made before the writer is given the path, so a value with a line break throws before the
    // file is touched.
    const std::vector<std::string> lines = linesOf(*this);
    try {
        LineWriter writer(path);
        for (const std::string& line : lines)
            writer.writeText(line);
        writer.close();
    } catch (const textfiles::FileError& error) {
        throw LaunchFileError(error.what()); // the reason as it stands, in our own type
    }
}

CommandFile CommandFile::parse(std::string_view content) {
    if (content.empty())
        throw LaunchFileError("is empty");
    if (content.find('\0') != std::string_view::npos)
        throw LaunchFileError("is garbled: it holds NUL bytes");
    const std::vector<std::string> lines = splitLines(content);
    // Counts from 1, as the messages do, and is the one bounds check: every access below goes
    // through it, so a file that ends early is reported wherever that happens.
    const auto line = [&](std::size_t n) -> const std::string& {
        if (n > lines.size())
            throw LaunchFileError("is short: it ends after line " + std::to_string(lines.size()) +
                                  ", line " + std::to_string(n) + " is missing");
        return lines[n - 1];
    };

    CommandFile file;
    const std::optional<Number> mode = number(line(1));
    if (!mode || mode->get() < 0)
        garbled(1, "the command mode \"" + line(1) + "\" is no number from 0 up");
    file.commandMode = *mode;
    file.homeFolder = line(2);
    file.tempFolder = line(3);
    file.emuCommand = line(4);
    file.emuFolder = line(5);
    file.romName = line(6);
    file.romFolder = line(7);
    file.optionText = line(8);
    const std::optional<Number> count = number(line(9));
    if (!count)
        garbled(9, "the extension count \"" + line(9) + "\" is no number");
    // Checked before the cast below, which would turn a negative count into a huge one.
    if (count->get() < 0 || count->get() > MaxExtensions)
        garbled(9, "the extension count " + std::to_string(count->get()) +
                       " is outside 0 to the limit of " + std::to_string(MaxExtensions));
    const auto extensions = static_cast<std::size_t>(count->get());
    for (std::size_t i = 0; i < extensions; ++i)
        file.extensions.push_back(line(10 + i));
    const std::size_t last = 10 + extensions;
    if (line(last) != "nil")
        garbled(last, "\"nil\" expected after the " + std::to_string(extensions) +
                          " extensions, found \"" + line(last) + "\"");

    if (file.emuCommand.empty())
        garbled(4, "no emulator command");
    if (file.romName.empty())
        garbled(6, "no ROM name");
    if (file.romFolder.empty())
        garbled(7, "no ROM folder");
    return file;
}

CommandFile CommandFile::read(const std::string& path) {
    std::string content;
    try {
        content = platform::readSmallFile(path, MaxFileSize);
    } catch (const platform::PlatformError& error) {
        throw LaunchFileError(error.what()); // the reason as it stands, in our own type
    }
    // A separate try, so that the path is put only before the messages of parse(), such as "is
    // empty", which are worded to follow it.
    try {
        return parse(content);
    } catch (const LaunchFileError& error) {
        throw LaunchFileError(path + " " + error.what()); // the reason names the file it is about
    }
}

} // namespace pelox::launchfile
