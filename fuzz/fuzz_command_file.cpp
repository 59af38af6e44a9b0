// The launcher's reading of pelox.cmd over any bytes, then the option text split into arguments
// and the placeholders filled in. A parse either fails with LaunchFileError or gives whole lines;
// the split must survive re-quoting, and filling in must never fill in what was filled in.
#include "fuzz_support.h"
#include "launchfile/command_file.h"
#include "launchfile/launchfile_error.h"
#include "vaskit/arguments.h"
#include "vaskit/failure.h"

#include <algorithm>
#include <array>
#include <optional>

using namespace pelox::vaskit;
using pelox::launchfile::CommandFile;
using pelox::launchfile::LaunchFileError;

namespace {

constexpr std::array<std::string_view, 5> PlaceholderNames = {"%ROM%", "%ROMNAME%", "%ROMDIR%",
                                                              "%RUNNAME%", "%RUNDIR%"};

bool isLine(const std::string& text, std::size_t size) {
    return text.size() <= size && text.find_first_of("\r\n") == std::string::npos;
}

std::optional<CommandFile> parse(const std::string& input) {
    try {
        return CommandFile::parse(input);
    } catch (const LaunchFileError&) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::string>> split(std::string_view text) {
    try {
        return splitOptionText(text);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

// Each argument in double quotes, its own double quotes doubled.
std::string requoted(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        text += text.empty() ? "\"" : " \"";
        for (char c : argument)
            text += c == '"' ? std::string("\"\"") : std::string(1, c);
        text += '"';
    }
    return text;
}

bool holdsPlaceholder(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        for (std::string_view name : PlaceholderNames)
            if (argument.find(name) != std::string::npos)
                return true;
    return false;
}

std::size_t totalSize(const std::vector<std::string>& arguments) {
    std::size_t total = 0;
    for (const std::string& argument : arguments)
        total += argument.size();
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = pelox::fuzz::textOf(data, size);
    const std::optional<CommandFile> file = parse(input);
    if (!file)
        return 0;
    PELOX_FUZZ_CHECK(file->commandMode.get() >= 0);
    PELOX_FUZZ_CHECK(!file->emuCommand.empty() && !file->romName.empty() &&
                     !file->romFolder.empty());
    for (const std::string* line :
         {&file->homeFolder, &file->tempFolder, &file->emuCommand, &file->emuFolder, &file->romName,
          &file->romFolder, &file->optionText})
        PELOX_FUZZ_CHECK(isLine(*line, size));
    PELOX_FUZZ_CHECK(file->extensions.size() <= size);
    for (const std::string& extension : file->extensions)
        PELOX_FUZZ_CHECK(isLine(extension, size));

    const std::optional<std::vector<std::string>> arguments = split(file->optionText);
    if (!arguments)
        return 0;
    PELOX_FUZZ_CHECK(totalSize(*arguments) <= file->optionText.size());
    const std::optional<std::vector<std::string>> again = split(requoted(*arguments));
    PELOX_FUZZ_CHECK(again && *again == *arguments);

    // Placeholders filled in with their own names: nothing may change.
    std::vector<std::string> same = *arguments;
    const bool used = holdsPlaceholder(*arguments);
    PELOX_FUZZ_CHECK(fillPlaceholders(same, {"%ROM%", "%ROMNAME%", "%ROMDIR%", "%RUNNAME%",
                                             [] { return std::string("%RUNDIR%"); }}) == used);
    PELOX_FUZZ_CHECK(same == *arguments);

    const std::string runDir = "/tmp/peloxtmp/run-AbCdEf";
    const Placeholders values{file->romFolder + "/" + file->romName, file->romName, file->romFolder,
                              "RUN.EXE", [&] { return runDir; }};
    std::vector<std::string> filled = *arguments;
    PELOX_FUZZ_CHECK(fillPlaceholders(filled, values) == used);
    PELOX_FUZZ_CHECK(filled.size() == arguments->size());
    // every name has at least five characters: at most total / 5 of them, each one value long
    const std::size_t total = totalSize(*arguments);
    const std::size_t longest = std::max(values.rom.size(), runDir.size());
    PELOX_FUZZ_CHECK(totalSize(filled) <= total + total / 5 * longest);
    return 0;
}
