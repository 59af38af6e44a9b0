/*
 * Replaces a file by writing a new one beside it and moving that over the old name, and removes
 * leftovers of writes that were cut off. replaceFile checks the target first, then creates, fills,
 * flushes and closes the temporary file before the move, so a failure up to there leaves the old
 * file alone. Errors leave by exception, and Temporary's destructor cleans up on that way out.
 */
#include "platform/safe_write.h"

#include "platform/folders.h"
#include "platform/internal.h"
#include "platform/platform_error.h"
#include "platform/windows_names.h"
#include "platform/windows_reason.h"

#include <algorithm>
#include <vector>
#include <windows.h>

namespace pelox::platform {
namespace {

class Temporary {
public:
    // Closes before deleting: the file is opened with no sharing, so it could not be deleted while
    // the handle is open.
    ~Temporary() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        if (!name.empty())
            DeleteFileW(longPathOf(name).c_str());
    }
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string name;
};

} // namespace

namespace {

// Joins the two 32-bit halves into one number that can be added and compared: high 1 and low 5
// give 4294967301.
unsigned long long ticksOf(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

void removeTemporaries(const std::string& folder,
                       const std::function<bool(std::string_view)>& isTemporary,
                       std::chrono::seconds olderThan) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    constexpr unsigned long long TicksASecond = 10'000'000; // file times count 100 ns
    // An hour is 3600 * 10,000,000 = 36,000,000,000 ticks. Zero means that age does not matter.
    const auto age = static_cast<unsigned long long>(olderThan.count()) * TicksASecond;
    std::vector<std::string> old;
    scanEntries(folder, [&](const FolderEntry& entry) {
        if (!isTemporary(entry.name()))
            return;
        const std::string path = joinPath(folder, entry.name());
        WIN32_FILE_ATTRIBUTE_DATA data{}; // the entry itself: a link is never one of ours
        if (GetFileAttributesExW(longPathOf(path).c_str(), GetFileExInfoStandard, &data) &&
            (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                      FILE_ATTRIBUTE_DEVICE)) == 0 &&
            (age == 0 || ticksOf(data.ftLastWriteTime) + age < ticksOf(now)))
            old.push_back(path);
    });
    // Deleted only after the scan, so the folder does not change while it is being listed.
    for (const std::string& path : old)
        DeleteFileW(longPathOf(path).c_str());
}

void checkWritable(const std::string& path, const std::string&) {
    if (isFolder(path))
        throw PlatformError("cannot write " + path + ": it is a folder");
    // the rename would put the new file over a read-only one on some systems (Wine does)
    const DWORD attributes = GetFileAttributesW(longPathOf(path).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would
    // pass for a read-only one.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw PlatformError("cannot write " + path + ": the file is read-only");
}

void replaceFile(const std::string& path, std::string_view content) {
    checkReplaceable(path);
    Temporary temporary;
    // CREATE_NEW fails on a name already taken, and only that failure is tried again, with a fresh
    // name, up to 101 names in all.
    for (int attempt = 0; temporary.handle == INVALID_HANDLE_VALUE; ++attempt) {
        const std::string name = freshName(path, path);
        temporary.handle = CreateFileW(longPathOf(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (temporary.handle != INVALID_HANDLE_VALUE)
            temporary.name = name;
        else if (GetLastError() != ERROR_FILE_EXISTS || attempt == 100)
            cannotWrite(path, windowsReason(GetLastError()));
    }
    while (!content.empty()) {
        // The count must fit a DWORD, so 3 GiB of content takes at least three writes.
        const auto step = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1 << 30));
        DWORD written = 0;
        if (!WriteFile(temporary.handle, content.data(), step, &written, nullptr))
            cannotWrite(path, windowsReason(GetLastError()));
        if (written == 0)
            cannotWrite(path, "nothing could be written");
        content.remove_prefix(written);
    }
    // The data goes to disk before the move, or a power cut could leave the target's name on
    // incomplete content.
    if (!FlushFileBuffers(temporary.handle))
        cannotWrite(path, windowsReason(GetLastError()));
    const HANDLE handle = temporary.handle;
    // Given up before the close, so that a failed close is not followed by a second one in the
    // destructor; the name stays, so the file is still deleted.
    temporary.handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle))
        cannotWrite(path, windowsReason(GetLastError()));
    if (!MoveFileExW(longPathOf(temporary.name).c_str(), longPathOf(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        cannotWrite(path, windowsReason(GetLastError()));
    // From here the file is the target, and the destructor has nothing left to delete.
    temporary.name.clear();
    clearStaleTemporaries(path);
}

} // namespace pelox::platform
