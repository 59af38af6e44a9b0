#include "platform/home_lock.h"

#include "platform/folders.h"
#include "platform/platform_error.h"
#include "platform/windows_handle.h"
#include "platform/windows_names.h"
#include "platform/windows_reason.h"

#include <windows.h>

namespace pelox::platform {

struct HomeLock::Handles {
    Handle file; // closing it ends its lock
};

HomeLock::HomeLock(const std::string& folder) : handles_(std::make_unique<Handles>()) {
    const std::wstring path = longPathOf(joinPath(folder, FileName));
    // Shared for reading and writing, so the second holder gets as far as asking for the lock;
    // not for deletion, so the file cannot be removed or replaced behind its holder. A link is
    // opened as itself and refused, never followed nor created through.
    constexpr DWORD Share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    constexpr DWORD Flags = FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, Share, nullptr,
                                OPEN_ALWAYS, Flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        handle =
            CreateFileW(path.c_str(), GENERIC_READ, Share, nullptr, OPEN_EXISTING, Flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw PlatformError("cannot lock " + folder + ": " + windowsReason(GetLastError()));
    handles_->file.reset(handle);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        GetFileType(handle) != FILE_TYPE_DISK) {
        release();
        throw PlatformError("cannot lock " + folder + ": " + FileName +
                            " is not a regular file of the home's");
    }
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

HomeLock::~HomeLock() {
    release();
}

void HomeLock::release() noexcept {
    if (handles_)
        handles_->file.reset();
}

} // namespace pelox::platform
