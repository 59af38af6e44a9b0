// Names go through the standard library's paths, in the system's code page as the program's
// texts are; the one folder scan is the system's own.
#include "platform/folders.h"

#include "platform/internal.h"
#include "platform/platform_error.h"
#include "platform/windows_reason.h"

#include <filesystem>
#include <windows.h>

namespace pelox::platform {

namespace fs = std::filesystem;

// The scan hands each entry's attributes with its name: a look-up per entry would cost seconds
// in a folder of thousands. The folder is kept to follow a link from.
struct FolderEntry::Native {
    const fs::path& folder;
    const WIN32_FIND_DATAW& found;
};

namespace {

// What path names, links followed as the system follows them.
fs::file_type typeAt(const fs::path& path) {
    std::error_code error;
    return fs::status(path, error).type();
}

fs::file_type typeAt(const std::string& path) {
    try {
        return typeAt(fs::path(path));
    } catch (const fs::filesystem_error&) { // a name the code page cannot hold names no file
        return fs::file_type::not_found;
    }
}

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

} // namespace

bool isFolder(const std::string& path) {
    return !path.empty() && typeAt(path) == fs::file_type::directory;
}

bool isFile(const std::string& path) {
    return !path.empty() && typeAt(path) == fs::file_type::regular;
}

std::string canonicalFolder(const std::string& path) {
    return orPlatformError("no such folder " + path, [&] {
        std::error_code error;
        const fs::path resolved = path.empty() ? fs::path() : fs::canonical(fs::path(path), error);
        if (path.empty() || error || !fs::is_directory(resolved, error))
            throw PlatformError("no such folder " + path);
        return resolved.string();
    });
}

std::string currentFolder() {
    return orPlatformError("cannot read the current folder", [] {
        std::error_code error;
        const fs::path current = fs::current_path(error);
        if (error)
            throw PlatformError("cannot read the current folder: " + error.message());
        return current.string();
    });
}

void changeFolder(const std::string& path) {
    orPlatformError("cannot change to the folder " + path, [&] {
        std::error_code error;
        if (!path.empty())
            fs::current_path(fs::path(path), error);
        if (path.empty() || error)
            throw PlatformError("cannot change to the folder " + path);
    });
}

// The user's own folders under the profile are the user's alone already.
void makeOwnFolders(const std::string& folder) {
    std::error_code error;
    fs::create_directories(fs::path(folder), error);
    if (error || !isFolder(folder))
        throw PlatformError("cannot make the folder " + folder + ": " +
                            (error ? error.message() : "a file has its name"));
}

// One rule for links and junctions: an entry that is a reparse point counts as what it leads to,
// as isFile and isFolder see it; one that leads nowhere is neither file nor folder.
FolderEntry::Kind FolderEntry::lookUpKind() const {
    const DWORD attributes = native_->found.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        const fs::file_type type = typeAt(native_->folder / native_->found.cFileName);
        return type == fs::file_type::directory ? Kind::Folder
               : type == fs::file_type::regular ? Kind::File
                                                : Kind::Other;
    }
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return Kind::Other;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::File;
}

void scanEntries(const std::string& folder, const std::function<void(const FolderEntry&)>& visit) {
    const fs::path folderPath(folder);
    const std::wstring pattern = (folderPath / L"*").wstring();
    WIN32_FIND_DATAW found{};
    const FindHandle scan{FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0)};
    if (scan.handle == INVALID_HANDLE_VALUE)
        throw PlatformError("cannot read the folder " + folder + ": " +
                            windowsReason(GetLastError()));
    const FolderEntry::Native native{folderPath, found};
    do {
        const std::wstring_view wide = found.cFileName;
        if (wide == L"." || wide == L"..")
            continue;
        const std::string name = fs::path(found.cFileName).string();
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
