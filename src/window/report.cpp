/*
 * Passes lines to the platform's reporter under one program name, caught exceptions included.
 */
#include "window/report.h"

#include "error/programming_error.h"
#include "platform/report.h"

#include <string>

namespace pelox::window {

void reportLine(std::string_view line) noexcept {
    platform::reportLine("pelox", line);
}

bool guarded(std::string_view what, const std::function<void()>& action) noexcept {
    try {
        action();
        return true;
    } catch (...) {
        // The exception is not passed along, so its reason must be read inside this handler.
        reportLine(std::string(what) + ": " + reasonOfCaught("pelox", what));
    }
    return false;
}

} // namespace pelox::window
