#include "platform/safe_write.h"

#include "platform/folders.h"
#include "platform/internal.h"
#include "platform/platform_error.h"
#include "platform/windows_reason.h"

#include <algorithm>
#include <filesystem>
#include <vector>
#include <windows.h>

namespace pelox::platform {
namespace {

class Temporary {
public:
    ~Temporary() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        if (!name.empty())
            DeleteFileA(name.c_str());
    }
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string name;
};

} // namespace

void removeTemporaries(const std::string& folder,
                       const std::function<bool(std::string_view)>& isTemporary,
                       std::chrono::seconds olderThan) {
    namespace fs = std::filesystem;
    const auto cutoff = fs::file_time_type::clock::now() - olderThan;
    std::error_code error;
    std::vector<fs::path> stale;
    fs::directory_iterator entry(fs::path(folder), error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::error_code ignored;
        if (isTemporary(entry->path().filename().string()) &&
            fs::is_regular_file(entry->symlink_status(ignored)) &&
            (olderThan.count() == 0 || entry->last_write_time(ignored) < cutoff))
            stale.push_back(entry->path());
    }
    for (const fs::path& path : stale)
        fs::remove(path, error);
}

void checkWritable(const std::string& path, const std::string&) {
    if (isFolder(path))
        throw PlatformError("cannot write " + path + ": it is a folder");
    // the rename would put the new file over a read-only one on some systems (Wine does)
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw PlatformError("cannot write " + path + ": the file is read-only");
}

void replaceFile(const std::string& path, std::string_view content) {
    checkReplaceable(path);
    Temporary temporary;
    for (int attempt = 0; temporary.handle == INVALID_HANDLE_VALUE; ++attempt) {
        const std::string name = freshName(path, path);
        temporary.handle = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (temporary.handle != INVALID_HANDLE_VALUE)
            temporary.name = name;
        else if (GetLastError() != ERROR_FILE_EXISTS || attempt == 100)
            cannotWrite(path, windowsReason(GetLastError()));
    }
    while (!content.empty()) {
        const auto step = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1 << 30));
        DWORD written = 0;
        if (!WriteFile(temporary.handle, content.data(), step, &written, nullptr))
            cannotWrite(path, windowsReason(GetLastError()));
        if (written == 0)
            cannotWrite(path, "nothing could be written");
        content.remove_prefix(written);
    }
    if (!FlushFileBuffers(temporary.handle))
        cannotWrite(path, windowsReason(GetLastError()));
    const HANDLE handle = temporary.handle;
    temporary.handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle))
        cannotWrite(path, windowsReason(GetLastError()));
    if (!MoveFileExA(temporary.name.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        cannotWrite(path, windowsReason(GetLastError()));
    temporary.name.clear();
    clearStaleTemporaries(path);
}

} // namespace pelox::platform
