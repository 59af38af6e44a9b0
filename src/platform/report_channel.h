#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The launcher tells the front end how the launch went through a pipe the front end started it
// with: one report, then the launcher closes its end (see launchfile/launch_report.h for what
// it says). End-of-file with nothing said means the launcher ended without a word.
namespace pelox::platform {

// Names the channel's descriptor in the started program's environment.
inline constexpr const char* ReportChannelVariable = "PELOX_REPORT_FD";

// The launcher's end: taken from the environment (the variable removed, the descriptor closed
// on exec so the emulator never holds it); -1 when there is none, or when what the variable
// names is no pipe (set by hand, it could name any file this process has open).
int takeReportChannel();
// Sends text and closes the channel; a channel nobody reads any more is no error, and sending on
// a closed one (-1) does nothing.
void sendReport(int& channel, std::string_view text) noexcept;

// Where the launcher's reason shows in a window of its own that would close with it (Windows),
// waits until the user has read it and closes the window; elsewhere returns at once.
void waitUntilRead() noexcept;

// What one read of the front end's end found: the text that has arrived since the last read, and
// whether the channel has ended (then it is closed).
struct ReportRead {
    std::string text;
    bool ended = false;
};

// The front end's end, which never blocks: what has arrived, at most most bytes.
ReportRead readReport(int channel, std::size_t most);
// The front end's end closed before the launcher has ended it.
void closeReport(int channel) noexcept;

} // namespace pelox::platform
