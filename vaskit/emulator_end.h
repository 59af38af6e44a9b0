#pragma once

#include "launchfile/launch_report.h"
#include "platform/process.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace pelox::vaskit {

// An emulator that fails within its first seconds has not really started: the user is told.
inline constexpr std::chrono::seconds EarlyEnd{5};

// The last lines the emulator wrote, up to limit bytes of each output, so memory stays flat
// however much it writes.
class LastLines {
public:
    explicit LastLines(std::size_t limit = launchfile::ReportLimit) : limit_(limit) {}

    void add(platform::OutputStream stream, std::string_view bytes);

    // Standard error's last lines first, then standard output's, no more than room bytes in all:
    // standard error's take what they need, as long as half the room stays for standard
    // output's. A line cut at its start is left out where a whole one follows it.
    std::string text(std::size_t room) const;

private:
    struct Kept {
        std::string bytes;
        bool cut = false; // they begin inside a line whose start was dropped
    };
    std::size_t limit_;
    Kept output_, error_;
};

// What the end of a run says: the log's line always, the reason for the user only when the
// emulator failed at once (ended within EarlyEnd with a failure, not asked to end).
struct EndWords {
    std::string logLine;
    std::string reason; // empty: no failure to tell
};

// name is the emulator's file name.
EndWords describeEnd(const std::string& name, const platform::ProgramEnd& end,
                     const LastLines& lines);

// The log's line for bytes of an output of the emulator's that the launcher's own did not take.
std::string droppedLine(const std::string& name, platform::OutputStream stream, std::size_t bytes);

} // namespace pelox::vaskit
