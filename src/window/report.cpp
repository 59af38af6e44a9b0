#include "window/report.h"

#include "platform/report.h"

#include <exception>
#include <string>

namespace pelox::window {

void reportLine(std::string_view line) noexcept {
    platform::reportLine("pelox", line);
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
