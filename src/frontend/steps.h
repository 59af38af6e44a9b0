#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelox::frontend {

// How an operation goes on after a failure: the failing step is skipped and the next one runs; a
// condition whose test fails counts as holding, so the steps it guards run. Start-up skips
// silently; a save keeps what it skipped for the user to be told; every other operation says on
// standard error what it skipped. A step fails by a pelox::Error; anything else it throws is a
// programming error, reported as one before the step is skipped all the same. A file left alone
// for its size is said in every mode: on standard error at start-up, and kept for a box where
// the user's own action met it.
class Steps {
public:
    enum class Mode { Silent, Report, Keep };

    explicit Steps(Mode mode) : mode_(mode) {}
    Mode mode() const { return mode_; }

    // Runs one step; false when it failed and was skipped.
    bool run(std::string_view what, const std::function<void()>& step);
    // A condition; true when it holds, and also when testing it failed.
    bool test(std::string_view what, const std::function<bool()>& condition);
    // Failures found inside a step that went on (a file read in part).
    void failed(const std::vector<std::string>& lines);
    void failed(const std::string& line);

    // What a Keep operation skipped, one line each.
    const std::vector<std::string>& kept() const { return kept_; }
    // The files a Report operation left alone, for the user to be told in a box.
    const std::vector<std::string>& leftAlone() const { return leftAlone_; }

private:
    void saidAlways(const std::string& line);

    Mode mode_;
    std::vector<std::string> kept_;
    std::vector<std::string> leftAlone_;
};

// Lines that are always said, in every mode: a model file that breaks a limit.
void warn(const std::vector<std::string>& lines);

} // namespace pelox::frontend
