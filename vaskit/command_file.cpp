/*
 * Reads a launch command file whole, cuts it into lines and takes each field from its fixed line
 * number. The structure is checked first, from the mode through the closing "nil", and only then
 * the fields that must not be empty. A parsing failure comes up as a Failure without the path,
 * which readCommandFile puts in front.
 */
#include "vaskit/command_file.h"

#include "textfiles/field_reader.h"
#include "vaskit/failure.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace pelox::vaskit {
namespace {

// An ending closes a line and opens none after it, so "a\r\n\r\nb\n" gives a, an empty line and b.
std::vector<std::string> splitLines(std::string_view content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < content.size(); ++at) {
        if (content[at] != '\r' && content[at] != '\n')
            continue;
        lines.emplace_back(content.substr(start, at - start));
        if (content[at] == '\r' && at + 1 < content.size() && content[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    if (start < content.size())
        lines.emplace_back(content.substr(start));
    return lines;
}

// A number in print form (blanks around it); an empty line counts as 0.
std::optional<long long> number(std::string_view line) {
    if (line.find_first_not_of(' ') == std::string_view::npos)
        return 0;
    return textfiles::parseWholeNumber(line);
}

[[noreturn]] void garbled(std::size_t line, const std::string& what) {
    throw Failure("line " + std::to_string(line) + ": " + what);
}

} // namespace

CommandFile parseCommandFile(std::string_view content) {
    if (content.empty())
        throw Failure("is empty");
    if (content.find('\0') != std::string_view::npos)
        throw Failure("is garbled: it holds NUL bytes");
    const std::vector<std::string> lines = splitLines(content);
    // n counts from 1, as the messages do. Each field is fetched through this check, so a short
    // file ends in a Failure and not in a read past the vector.
    const auto line = [&](std::size_t n) -> const std::string& {
        if (n > lines.size())
            throw Failure("is short: it ends after line " + std::to_string(lines.size()) +
                          ", line " + std::to_string(n) + " is missing");
        return lines[n - 1];
    };

    CommandFile file;
    const std::optional<long long> mode = number(line(1));
    if (!mode || *mode < 0)
        garbled(1, "the command mode \"" + line(1) + "\" is no number from 0 up");
    file.commandMode = *mode;
    file.homeFolder = line(2);
    file.tempFolder = line(3);
    file.emuCommand = line(4);
    file.emuFolder = line(5);
    file.romName = line(6);
    file.romFolder = line(7);
    file.optionText = line(8);
    const std::optional<long long> count = number(line(9));
    if (!count || *count < 0 || *count > 1000)
        garbled(9, "the extension count \"" + line(9) + "\" is no number from 0 up");
    for (long long i = 0; i < *count; ++i)
        file.extensions.push_back(line(10 + static_cast<std::size_t>(i)));
    const std::size_t last = 10 + static_cast<std::size_t>(*count);
    if (line(last) != "nil")
        garbled(last, "\"nil\" expected after the " + std::to_string(*count) +
                          " extensions, found \"" + line(last) + "\"");

    if (file.emuCommand.empty())
        garbled(4, "no emulator command");
    if (file.romName.empty())
        garbled(6, "no ROM name");
    if (file.romFolder.empty())
        garbled(7, "no ROM folder");
    return file;
}

CommandFile readCommandFile(const std::string& path) {
    // Binary mode keeps line endings from being translated on Windows; splitLines handles them
    // itself.
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        throw Failure("cannot read " + path + ": " + std::strerror(errno));
    const std::string content((std::istreambuf_iterator<char>(stream)),
                              std::istreambuf_iterator<char>());
    if (stream.bad())
        throw Failure("cannot read " + path + ": " + std::strerror(errno));
    try {
        return parseCommandFile(content);
    } catch (const Failure& failure) {
        // The parser's messages have no subject, so the path completes them: "is empty" becomes
        // the path followed by "is empty".
        throw Failure(path + " " + failure.what());
    }
}

} // namespace pelox::vaskit
