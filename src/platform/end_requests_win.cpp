#include "platform/end_requests.h"

#include "platform/platform_error.h"
#include "platform/windows_reason.h"

#include <windows.h>

namespace pelox::platform {
namespace {

HANDLE noted = nullptr; // set once an end was asked for, until taken

// Runs on a thread the system starts. Ctrl+C and Ctrl+Break at the console's prompt are meant for
// the prompt: the window, which the console does not wait for, stays (the system's own handler
// would end it unsaved). Closing the console ends every program on it once this returns, so the
// window is asked to close and this waits; the program's own end stops the wait.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        return TRUE;
    case CTRL_CLOSE_EVENT:
        SetEvent(noted);
        Sleep(INFINITE);
        return TRUE;
    default: // logoff and shutdown reach a window as the session's request to save
        return FALSE;
    }
}

} // namespace

void noteEndRequests() {
    if (noted)
        return;
    noted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!noted)
        throw PlatformError("cannot watch for the console's close: " +
                            windowsReason(GetLastError()));
    if (!SetConsoleCtrlHandler(onConsoleEvent, TRUE))
        throw PlatformError("cannot watch for the console's close: " +
                            windowsReason(GetLastError()));
}

std::intptr_t endRequestHandle() {
    return noted ? reinterpret_cast<std::intptr_t>(noted) : -1;
}

bool takeEndRequests() {
    if (!noted || WaitForSingleObject(noted, 0) != WAIT_OBJECT_0)
        return false;
    ResetEvent(noted);
    return true;
}

} // namespace pelox::platform
