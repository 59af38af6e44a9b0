#pragma once

#include <string>
#include <string_view>

// The launcher says why it ran nothing through a pipe the front end started it with; the pipe
// closes unread when the emulator takes the launcher's place, so end-of-file with no text means
// it is running.
namespace pelox::platform {

// Names the channel's descriptor in the started program's environment.
inline constexpr const char* ReportChannelVariable = "PELOX_REPORT_FD";

// The launcher's end: taken from the environment (the variable removed, the descriptor closed
// on exec so the emulator never holds it); -1 when there is none.
int takeReportChannel();
// Sends text and closes the channel; a channel nobody reads any more is no error.
void sendReport(int& channel, std::string_view text) noexcept;

// What one read of the front end's end found: the text that has arrived since the last read, and
// whether the channel has ended (then it is closed).
struct ReportRead {
    std::string text;
    bool ended = false;
};

// The front end's end, which never blocks.
ReportRead readReport(int channel);

} // namespace pelox::platform
