/*
 * Hands over arguments and variables as the bytes the system holds, and leaves the terminal as it
 * is.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace pelox::platform {

std::vector<std::string> programArguments(int argc, char** argv) {
    // With argc 0, argv + 1 would lie past argv + argc.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

std::optional<std::string> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

} // namespace pelox::platform
