#include "platform/report.h"

#include <iostream>
#include <string>

namespace pelox::platform {

std::string reportedLine(std::string_view program, std::string_view line) {
    std::string text(program);
    text += ": ";
    text += line;
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return text + '\n';
}

void reportLine(std::string_view program, std::string_view line) noexcept {
    try {
        std::cerr << reportedLine(program, line) << std::flush;
    } catch (...) { // a report that fails has nowhere else to go: the caller goes on
    }
}

} // namespace pelox::platform
