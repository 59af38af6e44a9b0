#include "frontend/steps.h"

#include "platform/report.h"

#include <exception>

namespace pelox::frontend {

bool Steps::run(std::string_view what, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        failed("cannot " + std::string(what) + ": " + error.what());
        return false;
    }
}

bool Steps::test(std::string_view what, const std::function<bool()>& condition) {
    try {
        return condition();
    } catch (const std::exception& error) {
        failed("cannot " + std::string(what) + ": " + error.what());
        return true;
    }
}

void Steps::failed(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        failed(line);
}

void Steps::failed(const std::string& line) {
    if (mode_ == Mode::Report)
        platform::reportLine("pelox", line);
    else if (mode_ == Mode::Keep)
        kept_.push_back(line);
}

void warn(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        platform::reportLine("pelox", line);
}

} // namespace pelox::frontend
