#include "platform/windows_command.h"

#include "platform/names.h"

#include <algorithm>

namespace pelox::platform {
namespace {

bool isStartable(std::string_view extension) {
    return std::any_of(std::begin(StartableExtensions), std::end(StartableExtensions),
                       [&](std::string_view known) { return equalsNoCase(extension, known); });
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Windows drops trailing dots and blanks from a file name, so "run.bat." opens run.bat.
bool isBatchFile(std::string_view path) {
    while (!path.empty() && (path.back() == '.' || path.back() == ' '))
        path.remove_suffix(1);
    return endsWithNoCase(path, ".bat") || endsWithNoCase(path, ".cmd");
}

// The C runtime's parsing rules, in reverse: blanks and tabs group in quotes, a quote is
// escaped, and backslashes double only where a quote follows them.
std::string runtimeWord(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos)
        return word;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

constexpr std::string_view HoldsNul = "holds a NUL byte, where the command line would end";

// Why cmd.exe cannot be given text in a batch file's command line; empty when it can. Its
// variables are expanded inside quotes too, and their names may hold almost any character, so
// every % is refused: breaking it up with an empty "%cd:~,%" holds for cmd.exe's own line only,
// and a batch interpreter may expand what %1 brings once more (Wine's does).
std::string cmdRefuses(const std::string& text) {
    if (text.find('\0') != std::string::npos)
        return std::string(HoldsNul);
    if (text.find_first_of("\r\n") != std::string::npos)
        return "holds a line break, where cmd.exe would end the command";
    if (text.find('%') != std::string::npos)
        return "holds a %, which cmd.exe would expand";
    return {};
}

// Quotes where cmd.exe could see anything but a letter, a digit or one of the marks below as
// its own. A quote inside is doubled, which keeps cmd.exe's count of quotes even, so every
// special character stays inside a pair; a batch file passes it on in the C runtime's form.
// An argument ending in a backslash is quoted too, so that "%~1" does not end in \".
std::string cmdWord(const std::string& word) {
    const bool quote =
        word.empty() || word.back() == '\\' || std::any_of(word.begin(), word.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return !((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
                     (byte >= 'A' && byte <= 'Z') ||
                     std::string_view("#$*+-./:?@\\_").find(c) != std::string_view::npos);
        });
    if (!quote)
        return word;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '"')
            quoted.append(backslashes, '\\').append(1, '"');
        backslashes = c == '\\' ? backslashes + 1 : 0;
        quoted += c;
    }
    quoted.append(backslashes, '\\');
    quoted += '"';
    return quoted;
}

// text as a reason shows it: on one line, and whole where it holds a NUL byte
std::string shown(const std::string& text) {
    std::string result;
    for (const char c : text)
        result += c == '\0' ? "\\0" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return result;
}

WindowsStart refusal(std::string why) {
    return {{}, {}, std::move(why)};
}

WindowsStart batchStart(const std::string& batch, const std::vector<std::string>& arguments,
                        const std::string& systemFolder) {
    if (const std::string why = cmdRefuses(batch); !why.empty())
        return refusal("the batch file's path " + why);
    if (batch.find('"') != std::string::npos)
        return refusal("the batch file's path holds a double quote, which cmd.exe cannot take");
    if (!isWindowsAbsolutePath(batch))
        return refusal("the batch file's path is not a full path: cmd.exe would look for it in its "
                       "current folder");
    if (const std::size_t length = windowsLength(batch); length > MaxBatchPath)
        return refusal("the batch file's path is " + std::to_string(length) +
                       " characters long, and cmd.exe runs none longer than " +
                       std::to_string(MaxBatchPath));
    // cmd.exe takes what follows /c as one command once it has dropped the outer quotes
    std::string line = "cmd.exe /e:ON /v:OFF /d /c \"\"" + batch + "\"";
    for (const std::string& argument : arguments) {
        if (const std::string why = cmdRefuses(argument); !why.empty())
            return refusal("the argument \"" + shown(argument) + "\" " + why);
        line += ' ';
        line += cmdWord(argument);
    }
    line += '"';
    const bool rooted = systemFolder.ends_with('\\') || systemFolder.ends_with('/');
    return {systemFolder + (rooted ? "" : "\\") + "cmd.exe", std::move(line), {}};
}

} // namespace

std::vector<std::string> windowsProgramNames(std::string_view command,
                                             std::optional<std::string_view> pathext) {
    const std::size_t dot = command.rfind('.');
    if (dot != std::string_view::npos && isStartable(command.substr(dot)))
        return {std::string(command)};
    std::vector<std::string_view> extensions;
    bool listed = false;
    std::string_view rest = pathext.value_or("");
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string_view entry = trimmed(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        listed = listed || !entry.empty();
        const bool known =
            std::any_of(extensions.begin(), extensions.end(),
                        [&](std::string_view seen) { return equalsNoCase(seen, entry); });
        if (isStartable(entry) && !known)
            extensions.push_back(entry);
    }
    if (!listed)
        extensions.assign(std::begin(StartableExtensions), std::end(StartableExtensions));
    std::vector<std::string> names;
    for (const std::string_view extension : extensions)
        names.push_back(std::string(command).append(extension));
    return names;
}

bool isWindowsAbsolutePath(std::string_view path) {
    return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
           path.starts_with("\\\\");
}

std::size_t windowsLength(std::string_view text) {
    std::size_t length = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            ++length; // each character starts with a byte that continues none
        if (byte >= 0xF0)
            ++length; // four bytes: past the Basic Multilingual Plane, a surrogate pair
    }
    return length;
}

WindowsStart windowsStart(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& systemFolder) {
    if (isBatchFile(program))
        return batchStart(program, arguments, systemFolder);
    std::string line = runtimeWord(program);
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != std::string::npos)
            return refusal("the argument \"" + shown(argument) + "\" " + std::string(HoldsNul));
        line += ' ';
        line += runtimeWord(argument);
    }
    return {program, std::move(line), {}};
}

} // namespace pelox::platform
