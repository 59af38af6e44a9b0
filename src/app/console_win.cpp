#include "app/console.h"

#include <cstdio>
#include <windows.h>

namespace pelox::app {
namespace {

// A stream the starter handed over (a file or a pipe) is kept as it is.
bool handedOver(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void attachParentConsole() {
    const bool output = handedOver(STD_OUTPUT_HANDLE);
    const bool error = handedOver(STD_ERROR_HANDLE);
    if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return; // started from the desktop: no console to write to, as it should be
    // the C streams were set up before there was a console: they are opened on it now, and
    // where one cannot be there is nowhere to say so
    if (!output)
        static_cast<void>(std::freopen("CONOUT$", "w", stdout));
    if (!error)
        static_cast<void>(std::freopen("CONOUT$", "w", stderr));
}

} // namespace pelox::app
