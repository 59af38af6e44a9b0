#pragma once

#include <optional>
#include <string>
#include <vector>

// What a program is given by whoever starts it: its arguments, its environment and its console.
// UTF-8 on Windows, whatever the ANSI code page; the bytes as they are elsewhere.
namespace pelox::platform {

// The arguments after the program's own name. On Windows they are read from the command line
// the program was given, which argv holds only in the ANSI code page.
std::vector<std::string> programArguments(int argc, char** argv);

// The value of the environment variable name; nothing when it is not set.
std::optional<std::string> environmentVariable(const std::string& name);

// For its lifetime, the console this program writes to (if any) shows what it writes as UTF-8,
// and afterwards as before. Elsewhere the terminal takes the bytes as they are.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    unsigned previous_ = 0; // the console's code page before, where there is one to give back
};

} // namespace pelox::platform
