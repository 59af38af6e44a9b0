/*
 * Turns one line of option text into an argument list, then swaps the placeholders in such a list
 * for values of the ROM being run. Splitting has to come first: a filled-in path with blanks then
 * stays one argument, and quotes in it have no effect. The run folder is asked for only when an
 * argument names it.
 */
#include "vaskit/arguments.h"

#include "vaskit/failure.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace pelox::vaskit {

std::vector<std::string> splitOptionText(std::string_view text) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false; // so "" alone still makes an (empty) argument
    bool quoted = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quoted) {
            // Inside quotes only a double quote matters: a doubled one adds one quote and skips
            // its partner, a lone one closes the run but not the argument, so a"b c"d gives ab cd.
            if (c != '"') {
                current += c;
            } else if (at + 1 < text.size() && text[at + 1] == '"') {
                current += '"';
                ++at;
            } else {
                quoted = false;
            }
        } else if (c == ' ' || c == '\t') {
            if (inArgument)
                arguments.push_back(std::move(current));
            // The move leaves current in an unspecified state, so it must be cleared before reuse.
            current.clear();
            inArgument = false;
        } else {
            inArgument = true;
            if (c == '"')
                quoted = true;
            else
                current += c;
        }
    }
    if (quoted)
        throw Failure("the option text leaves a double quote open: " + std::string(text));
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

bool fillPlaceholders(std::vector<std::string>& arguments, const Placeholders& values) {
    std::optional<std::string> runDir;
    const auto fixed = [](const std::string& value) { return [&value] { return value; }; };
    const std::array<std::pair<std::string_view, std::function<std::string()>>, 5> names = {{
        {"%ROMNAME%", fixed(values.romName)},
        {"%ROMDIR%", fixed(values.romDir)},
        {"%ROM%", fixed(values.rom)},
        {"%RUNNAME%", fixed(values.runName)},
        {"%RUNDIR%",
         [&] {
             // Kept across all arguments of one call, so repeated %RUNDIR% share one folder and
             // values.runDir is called at most once.
             if (!runDir)
                 runDir = values.runDir ? values.runDir() : std::string();
             return *runDir;
         }},
    }};
    bool used = false;
    for (std::string& argument : arguments) {
        std::string filled;
        std::size_t at = 0;
        while (at < argument.size()) {
            bool replaced = false;
            if (argument[at] == '%') {
                for (const auto& [name, value] : names) {
                    if (std::string_view(argument).substr(at).starts_with(name)) {
                        filled += value();
                        at += name.size();
                        replaced = used = true;
                        break;
                    }
                }
            }
            // A percent sign that begins no known name is copied as it is: 50% stays 50%.
            if (!replaced)
                filled += argument[at++];
        }
        argument = std::move(filled);
    }
    return used;
}

} // namespace pelox::vaskit
