#include "platform/small_file.h"

#include "platform/internal.h"
#include "platform/windows_handle.h"
#include "platform/windows_names.h"
#include "platform/windows_reason.h"

#include <windows.h>

namespace pelox::platform {

std::string readRegularFile(const std::string& path, std::size_t limit, bool whole) {
    // opened first and asked after, so what is read is what was checked; a folder opens only
    // with backup semantics, which this open leaves out, so it is asked of the path
    const Handle file(CreateFileW(longPathOf(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (const auto data = fileDataAt(path);
            data && (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            cannotRead(path, "it is a folder");
        // said as on every other system, as the C runtime says it here too
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            cannotRead(path, "No such file or directory");
        cannotRead(path, windowsReason(error));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool disk = GetFileType(file.get()) == FILE_TYPE_DISK;
    if (disk && !GetFileInformationByHandle(file.get(), &info))
        cannotRead(path, windowsReason(GetLastError()));
    const unsigned long long size =
        (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    checkSmallFile(path, (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, disk,
                   whole ? size : 0, limit);
    std::string content;
    char buffer[65536];
    while (whole || content.size() < limit) {
        const std::size_t wanted =
            whole ? sizeof buffer : std::min(sizeof buffer, limit - content.size());
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, static_cast<DWORD>(wanted), &got, nullptr))
            cannotRead(path, windowsReason(GetLastError()));
        if (got == 0)
            break;
        content.append(buffer, got);
        if (whole)
            checkSize(path, content.size(), limit); // grew while being read
    }
    return content;
}

} // namespace pelox::platform
