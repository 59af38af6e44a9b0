/*
 * Turns whatever a step throws into one line of text, so the caller goes on with its next step.
 * Tests run as steps too, and the mode together with the kind of failure decides whether the line
 * is printed, kept or dropped.
 */
#include "frontend/steps.h"

#include "error/programming_error.h"
#include "frontend/front_end_error.h"
#include "platform/report.h"

namespace pelox::frontend {

bool Steps::run(std::string_view what, const std::function<void()>& step) {
    try {
        asFrontEndError(step);
        return true;
    } catch (const FileLeftAlone& error) {
        // Needs its own handler ahead of the catch-all, whose failed() would drop the line in
        // Silent mode.
        saidAlways("cannot " + std::string(what) + ": " + error.what());
    } catch (...) {
        failed("cannot " + std::string(what) + ": " +
               reasonOfCaught("pelox", "the step \"" + std::string(what) + "\""));
    }
    return false;
}

bool Steps::test(std::string_view what, const std::function<bool()>& condition) {
    bool holds = true; // a test that fails counts as holding
    // A throw skips the assignment, so holds keeps its initial true.
    run(what, [&] { holds = condition(); });
    return holds;
}

void Steps::failed(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        failed(line);
}

void Steps::failed(const std::string& line) {
    // Silent matches neither branch, so the line is dropped.
    if (mode_ == Mode::Report)
        platform::reportLine("pelox", line);
    else if (mode_ == Mode::Keep)
        kept_.push_back(line);
}

void Steps::saidAlways(const std::string& line) {
    if (mode_ == Mode::Keep) {
        // Kept lines are not printed here; the caller reads them through kept().
        kept_.push_back(line);
        return;
    }
    platform::reportLine("pelox", line);
    if (mode_ == Mode::Report)
        leftAlone_.push_back(line);
}

void warn(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        platform::reportLine("pelox", line);
}

} // namespace pelox::frontend
