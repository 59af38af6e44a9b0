#include "window/report.h"

#include <exception>
#include <iostream>
#include <string>

namespace pelox::window {

void reportLine(std::string_view line) noexcept {
    try {
        std::string text = "pelox: ";
        text += line;
        for (char& c : text) {
            if (c == '\n' || c == '\r')
                c = ' '; // one line, whatever the message holds
        }
        std::cerr << text << '\n' << std::flush;
    } catch (...) {
        // standard error is all there is to report on
    }
}

bool guarded(std::string_view what, const std::function<void()>& action) noexcept {
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        reportLine(std::string(what) + ": " + error.what());
    } catch (...) {
        reportLine(std::string(what) + ": an unknown failure");
    }
    return false;
}

} // namespace pelox::window
