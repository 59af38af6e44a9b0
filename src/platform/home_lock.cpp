#include "platform/home_lock.h"

#include "platform/folders.h"
#include "platform/platform_error.h"
#include "platform/windows_reason.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace pelox::platform {

#ifndef _WIN32

HomeLock::HomeLock(const std::string& folder) {
    const std::string path = joinPath(folder, FileName);
    // close-on-exec: a launched emulator must not keep the home locked after Pelox ends
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS))
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); // one left by a writer
    if (fd_ < 0)
        throw PlatformError("cannot lock " + folder + ": " + std::strerror(errno));
    // flock belongs to the open file description, not the process as fcntl's record locks do
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const int error = errno;
        release();
        if (error == EWOULDBLOCK)
            return;
        throw PlatformError("cannot lock " + folder + ": " + std::strerror(error));
    }
    held_ = true;
}

void HomeLock::release() noexcept {
    if (fd_ >= 0)
        close(fd_); // the lock goes with the last descriptor of its open file description
    fd_ = -1;
}

#else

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

#endif

HomeLock::~HomeLock() {
    release();
}

} // namespace pelox::platform
