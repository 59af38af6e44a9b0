#include "platform/report_channel.h"

#include <cstdio>
#include <windows.h>

// No channel: the launcher's window shows what went wrong.
namespace pelox::platform {

int takeReportChannel() {
    return -1;
}

void sendReport(int& channel, std::string_view) noexcept {
    channel = -1;
}

void waitUntilRead() noexcept {
    // A console that other programs share stays when the launcher ends: only its own goes.
    DWORD processes[2] = {};
    if (GetConsoleProcessList(processes, 2) != 1)
        return;
    std::fputs("Press Enter to close this window.\n", stderr);
    std::fflush(stderr);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    FlushConsoleInputBuffer(input); // a key pressed before the reason showed does not count
    char line[64];
    DWORD got = 0;
    ReadFile(input, line, sizeof line, &got, nullptr);
}

ReportRead readReport(int, std::size_t) {
    return {"", true};
}

void closeReport(int) noexcept {}

} // namespace pelox::platform
