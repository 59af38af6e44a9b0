#include "window/report.h"

#include "error/error.h"
#include "error/programming_error.h"
#include "platform/report.h"

#include <new>
#include <string>

namespace pelox::window {

void reportLine(std::string_view line) noexcept {
    platform::reportLine("pelox", line);
}

bool guarded(std::string_view what, const std::function<void()>& action) noexcept {
    try {
        action();
        return true;
    } catch (const Error& error) {
        reportLine(std::string(what) + ": " + error.what());
    } catch (const std::bad_alloc&) {
        // a failure of the system met by the window itself, which has no error type to wrap it
        reportLine(std::string(what) + ": out of memory");
    } catch (...) {
        reportProgrammingError("pelox", what);
    }
    return false;
}

} // namespace pelox::window
