// Names are UTF-8 here and UTF-16 at the system's calls (windows_names.h), in the \\?\ form
// where they are long; the one folder scan is the system's own.
#include "platform/folders.h"

#include "platform/internal.h"
#include "platform/platform_error.h"
#include "platform/windows_handle.h"
#include "platform/windows_names.h"
#include "platform/windows_reason.h"

#include <vector>
#include <windows.h>

namespace pelox::platform {

// The scan hands each entry's attributes with its name: a look-up per entry would cost seconds
// in a folder of thousands. The folder is kept to follow a link from.
struct FolderEntry::Native {
    const std::string& folder;
    const WIN32_FIND_DATAW& found;
};

namespace {

// Ends the scan however the visit of an entry ends.
struct FindHandle {
    explicit FindHandle(HANDLE opened) : handle(opened) {}
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    ~FindHandle() {
        if (handle != INVALID_HANDLE_VALUE)
            FindClose(handle);
    }
    HANDLE handle;
};

bool isFolderData(const std::optional<WIN32_FILE_ATTRIBUTE_DATA>& data) {
    return data && (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isFileData(const std::optional<WIN32_FILE_ATTRIBUTE_DATA>& data) {
    return data &&
           (data->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// The system's answer of a call that fills a buffer of wide characters and returns the length,
// or the length it needs when the buffer is short; nothing when it fails.
template <typename Call>
std::optional<std::wstring> wideAnswer(Call call) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        // Wine says a short buffer by an error instead of the length
        const bool cutShort = length == 0 && (GetLastError() == ERROR_MORE_DATA ||
                                              GetLastError() == ERROR_INSUFFICIENT_BUFFER);
        if (cutShort && buffer.size() < 32 * 1024 + 1) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (length == 0)
            return std::nullopt;
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

// The \\?\ form the system gives a final path in, as the rest of the program writes paths.
std::string withoutLongForm(std::wstring_view path) {
    if (path.starts_with(L"\\\\?\\UNC\\"))
        return "\\\\" + utf8Of(path.substr(8));
    if (path.starts_with(L"\\\\?\\"))
        return utf8Of(path.substr(4));
    return utf8Of(path);
}

} // namespace

std::filesystem::path fileSystemPath(const std::string& name) {
    return std::filesystem::path(longPathOf(name));
}

bool isFolder(const std::string& path) {
    return isFolderData(fileDataAt(path));
}

bool isFile(const std::string& path) {
    return isFileData(fileDataAt(path));
}

std::string canonicalFolder(const std::string& path) {
    if (path.empty())
        throw PlatformError("no folder named");
    // opened, a link or junction leads to its folder, whose final name is the one wanted
    const Handle folder(CreateFileW(longPathOf(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.valid())
        throw PlatformError("no such folder " + path + ": " + windowsReason(GetLastError()));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(folder.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        throw PlatformError("not a folder " + path);
    std::optional<std::wstring> finalPath = wideAnswer([&](wchar_t* buffer, DWORD size) {
        return GetFinalPathNameByHandleW(folder.get(), buffer, size,
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
    // Wine gives no final name past MAX_PATH: the full one, links as they are, serves there
    if (!finalPath)
        finalPath = wideAnswer([&](wchar_t* buffer, DWORD size) {
            return GetFullPathNameW(longPathOf(path).c_str(), size, buffer, nullptr);
        });
    if (!finalPath)
        throw PlatformError("no such folder " + path + ": " + windowsReason(GetLastError()));
    return withoutLongForm(*finalPath);
}

std::string currentFolder() {
    const std::optional<std::wstring> current =
        wideAnswer([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
    if (!current)
        throw PlatformError("cannot read the current folder: " + windowsReason(GetLastError()));
    return withoutLongForm(*current);
}

void changeFolder(const std::string& path) {
    if (path.empty())
        throw PlatformError("cannot change to the folder: no folder named");
    if (!SetCurrentDirectoryW(wideOf(path).c_str()))
        throw PlatformError("cannot change to the folder " + path + ": " +
                            windowsReason(GetLastError()));
}

// The user's own folders under the profile are the user's alone already.
void makeOwnFolders(const std::string& folder) {
    for (const std::string& step : folderChain(folder)) {
        if (!CreateDirectoryW(longPathOf(step).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS && !isFolder(step))
            throw PlatformError("cannot make the folder " + step + ": " +
                                windowsReason(GetLastError()));
    }
    if (!isFolder(folder))
        throw PlatformError("cannot make the folder " + folder + ": a file has its name");
}

// One rule for links and junctions: an entry that is a reparse point counts as what it leads to,
// as isFile and isFolder see it; one that leads nowhere is neither file nor folder.
FolderEntry::Kind FolderEntry::lookUpKind() const {
    const DWORD attributes = native_->found.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        const auto data = fileDataAt(joinPath(native_->folder, utf8Of(native_->found.cFileName)));
        return isFolderData(data) ? Kind::Folder : isFileData(data) ? Kind::File : Kind::Other;
    }
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return Kind::Other;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::File;
}

void scanEntries(const std::string& folder, const std::function<void(const FolderEntry&)>& visit) {
    const std::wstring pattern = longPathOf(joinPath(folder, "*"));
    WIN32_FIND_DATAW found{};
    const FindHandle scan{FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0)};
    if (scan.handle == INVALID_HANDLE_VALUE)
        throw PlatformError("cannot read the folder " + folder + ": " +
                            windowsReason(GetLastError()));
    const FolderEntry::Native native{folder, found};
    do {
        const std::wstring_view wide = found.cFileName;
        if (wide == L"." || wide == L"..")
            continue;
        const std::string name = utf8Of(wide);
        visit(FolderEntry(name, native));
    } while (FindNextFileW(scan.handle, &found));
    const DWORD ended = GetLastError();
    if (ended != ERROR_NO_MORE_FILES)
        throw PlatformError("cannot read the folder " + folder + ": " + windowsReason(ended));
}

// Names that differ by case alone name one file here: only the scan tells which is exact.
bool hasExactName(const std::string&, std::string_view) {
    return false;
}

} // namespace pelox::platform
