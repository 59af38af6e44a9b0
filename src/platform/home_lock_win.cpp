#include "platform/home_lock.h"

#include "platform/folders.h"
#include "platform/platform_error.h"
#include "platform/windows_reason.h"

#include <windows.h>

namespace pelox::platform {

HomeLock::HomeLock(const std::string& folder) {
    const std::string path = joinPath(folder, FileName);
    // shared for reading and writing, so the second holder gets as far as asking for the lock
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        handle = CreateFileA(path.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw PlatformError("cannot lock " + folder + ": " + windowsReason(GetLastError()));
    handle_ = handle;
    OVERLAPPED whole{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
        const DWORD error = GetLastError();
        release();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            return;
        throw PlatformError("cannot lock " + folder + ": " + windowsReason(error));
    }
    held_ = true;
}

void HomeLock::release() noexcept {
    if (handle_ != nullptr)
        CloseHandle(static_cast<HANDLE>(handle_)); // closing the handle ends its lock
    handle_ = nullptr;
}

} // namespace pelox::platform
