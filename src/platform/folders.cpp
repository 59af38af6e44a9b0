#include "platform/folders.h"

#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/texts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef _WIN32
#include "platform/windows_reason.h"

#include <filesystem>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelox::platform {
namespace {

bool isSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

void sortByName(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
}

bool hidden(const char* name) {
    return name[0] == '.';
}

#ifndef _WIN32
[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw PlatformError(what + " " + path + ": " + std::strerror(errno));
}

enum class Kind { File, Folder, Other };

// d_type answers for nearly every entry; only links and file systems without it need a stat.
Kind kindOf(int folderFd, const dirent* entry) {
    switch (entry->d_type) {
    case DT_REG:
        return Kind::File;
    case DT_DIR:
        return Kind::Folder;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat info {};
        if (fstatat(folderFd, entry->d_name, &info, 0) != 0)
            return Kind::Other;
        if (S_ISREG(info.st_mode))
            return Kind::File;
        return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
    }
    default:
        return Kind::Other;
    }
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

template <typename Visit>
void scan(const std::string& folder, Visit visit) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        fail("cannot read the folder", folder);
    const int fd = dirfd(dir.get());
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (!hidden(entry->d_name))
            visit(fd, entry);
        errno = 0;
    }
    if (errno != 0)
        fail("cannot read the folder", folder);
}
#endif

} // namespace

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string result(folder);
    if (result.empty() || !isSeparator(result.back()))
        result += PathSeparator;
    result += name;
    return result;
}

std::string lastComponent(std::string_view path) {
    std::size_t cut = path.size();
    while (cut > 0 && !isSeparator(path[cut - 1]))
        --cut;
    return std::string(path.substr(cut));
}

std::string folderOf(std::string_view path) {
    std::string folder(path.substr(0, path.size() - lastComponent(path).size()));
    const bool root = folder.size() == 1 || (folder.size() == 3 && folder[1] == ':');
    if (!folder.empty() && !root)
        folder.pop_back();
    return folder;
}

std::vector<std::string> folderChain(const std::string& path) {
    std::vector<std::string> chain;
    std::string current = path;
    while (!current.empty()) {
        chain.push_back(current);
        std::size_t cut = current.size();
        while (cut > 0 && !isSeparator(current[cut - 1]))
            --cut;
        if (cut == 0 || cut == current.size())
            break; // no separator left, or a root such as "/" or "C:\"
        std::string parent = current.substr(0, cut);
        // keep the separator only where it is the root's own ("/", "C:\")
        const bool root = cut == 1 || (cut == 3 && parent[1] == ':');
        if (!root)
            parent.pop_back();
        current = parent;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

#ifndef _WIN32

bool isFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string canonicalFolder(const std::string& path) {
    if (path.empty())
        throw PlatformError("no folder named");
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved)
        fail("no such folder", path);
    std::string result(resolved.get());
    if (!isFolder(result)) {
        errno = ENOTDIR;
        fail("not a folder", path);
    }
    return result;
}

std::string currentFolder() {
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    if (!cwd)
        fail("cannot read the current folder", "");
    return cwd.get();
}

void changeFolder(const std::string& path) {
    if (path.empty() || chdir(path.c_str()) != 0)
        fail("cannot change to the folder", path);
}

void makeOwnFolders(const std::string& folder) {
    for (const std::string& step : folderChain(folder))
        if (mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
            fail("cannot make the folder", step);
    if (!isFolder(folder))
        throw PlatformError("cannot make the folder " + folder + ": a file has its name");
}

std::vector<std::string> listFiles(const std::string& folder, const Pattern& pattern) {
    std::vector<std::string> names;
    scan(folder, [&](int fd, const dirent* entry) {
        if (pattern.matches(entry->d_name) && kindOf(fd, entry) == Kind::File)
            names.emplace_back(entry->d_name);
    });
    sortByName(names);
    return names;
}

FolderListing listFolder(const std::string& folder, const Pattern& pattern) {
    FolderListing listing;
    scan(folder, [&](int fd, const dirent* entry) {
        const Kind kind = kindOf(fd, entry);
        if (kind == Kind::Folder)
            listing.subfolders.emplace_back(entry->d_name);
        else if (kind == Kind::File && pattern.matches(entry->d_name))
            listing.files.emplace_back(entry->d_name);
    });
    sortByName(listing.files);
    sortByName(listing.subfolders);
    return listing;
}

int FolderEntry::kind() const {
    if (kind_ < 0)
        kind_ = static_cast<int>(kindOf(folder_, static_cast<const dirent*>(native_)));
    return kind_;
}

bool FolderEntry::isFile() const {
    return kind() == static_cast<int>(Kind::File);
}

bool FolderEntry::isFolder() const {
    return kind() == static_cast<int>(Kind::Folder);
}

void scanFolder(const std::string& folder, const std::function<void(const FolderEntry&)>& visit) {
    scan(folder,
         [&](int fd, const dirent* entry) { visit(FolderEntry(entry->d_name, entry, fd)); });
}

std::vector<std::string> listSubfolders(const std::string& folder) {
    std::vector<std::string> names;
    scan(folder, [&](int fd, const dirent* entry) {
        if (kindOf(fd, entry) == Kind::Folder)
            names.emplace_back(entry->d_name);
    });
    sortByName(names);
    return names;
}

std::optional<std::string> findNameNoCase(const std::string& folder, std::string_view name) {
    struct stat info {};
    const std::string exact = joinPath(folder, name);
    if (lstat(exact.c_str(), &info) == 0)
        return std::string(name);
    std::optional<std::string> found;
    try {
        scan(folder, [&](int, const dirent* entry) {
            if (equalsNoCase(entry->d_name, name) && (!found || lessNoCase(entry->d_name, *found)))
                found = entry->d_name;
        });
    } catch (const PlatformError&) {
        return std::nullopt;
    }
    return found;
}

#else // _WIN32: the standard library, names in the system's code page as the program's texts are

namespace fs = std::filesystem;

bool isFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(fs::path(path), error);
}

bool isFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(fs::path(path), error);
}

std::string canonicalFolder(const std::string& path) {
    std::error_code error;
    const fs::path resolved = path.empty() ? fs::path() : fs::canonical(fs::path(path), error);
    if (path.empty() || error || !fs::is_directory(resolved, error))
        throw PlatformError("no such folder " + path);
    return resolved.string();
}

std::string currentFolder() {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (error)
        throw PlatformError("cannot read the current folder: " + error.message());
    return current.string();
}

void changeFolder(const std::string& path) {
    std::error_code error;
    if (!path.empty())
        fs::current_path(fs::path(path), error);
    if (path.empty() || error)
        throw PlatformError("cannot change to the folder " + path);
}

// The user's own folders under the profile are the user's alone already.
void makeOwnFolders(const std::string& folder) {
    std::error_code error;
    fs::create_directories(fs::path(folder), error);
    if (error || !isFolder(folder))
        throw PlatformError("cannot make the folder " + folder + ": " +
                            (error ? error.message() : "a file has its name"));
}

namespace {
enum class Kind { File, Folder, Other };

// The scan hands each entry's attributes with its name: a look-up per entry would cost seconds
// in a folder of thousands. Only links are followed to what they name.
Kind kindOf(const std::string& folder, const std::string& name, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        std::error_code error;
        const fs::file_status status = fs::status(fs::path(folder) / fs::path(name), error);
        return fs::is_directory(status) ? Kind::Folder
               : fs::is_regular_file(status) ? Kind::File
                                             : Kind::Other;
    }
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return Kind::Other;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::File;
}

template <typename Keep>
std::vector<std::string> listWhere(const std::string& folder, Keep keep) {
    const std::wstring pattern = (fs::path(folder) / L"*").wstring();
    WIN32_FIND_DATAW found{};
    const HANDLE scan = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
    if (scan == INVALID_HANDLE_VALUE)
        throw PlatformError("cannot read the folder " + folder + ": " +
                            windowsReason(GetLastError()));
    std::vector<std::string> names;
    DWORD ended = ERROR_NO_MORE_FILES;
    try {
        do {
            const std::string name = fs::path(found.cFileName).string();
            if (!hidden(name.c_str()) && keep(kindOf(folder, name, found.dwFileAttributes), name))
                names.push_back(name);
        } while (FindNextFileW(scan, &found));
        ended = GetLastError();
    } catch (...) {
        FindClose(scan);
        throw;
    }
    FindClose(scan);
    if (ended != ERROR_NO_MORE_FILES)
        throw PlatformError("cannot read the folder " + folder + ": " + windowsReason(ended));
    sortByName(names);
    return names;
}
} // namespace

std::vector<std::string> listFiles(const std::string& folder, const Pattern& pattern) {
    return listWhere(folder, [&](Kind kind, const std::string& name) {
        return kind == Kind::File && pattern.matches(name);
    });
}

std::vector<std::string> listSubfolders(const std::string& folder) {
    return listWhere(folder, [](Kind kind, const std::string&) { return kind == Kind::Folder; });
}

FolderListing listFolder(const std::string& folder, const Pattern& pattern) {
    FolderListing listing;
    scanFolder(folder, [&](const FolderEntry& entry) {
        if (entry.isFolder())
            listing.subfolders.emplace_back(entry.name());
        else if (entry.isFile() && pattern.matches(entry.name()))
            listing.files.emplace_back(entry.name());
    });
    sortByName(listing.files);
    sortByName(listing.subfolders);
    return listing;
}

int FolderEntry::kind() const {
    if (kind_ < 0) {
        const auto& entry = *static_cast<const fs::directory_entry*>(native_);
        std::error_code error;
        kind_ = entry.is_regular_file(error) ? 0 : entry.is_directory(error) ? 1 : 2;
    }
    return kind_;
}

bool FolderEntry::isFile() const {
    return kind() == 0;
}

bool FolderEntry::isFolder() const {
    return kind() == 1;
}

void scanFolder(const std::string& folder, const std::function<void(const FolderEntry&)>& visit) {
    std::error_code error;
    fs::directory_iterator entry(fs::path(folder), error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!hidden(name.c_str()))
            visit(FolderEntry(name, &*entry, -1));
    }
    if (error)
        throw PlatformError("cannot read the folder " + folder + ": " + error.message());
}

std::optional<std::string> findNameNoCase(const std::string& folder, std::string_view name) {
    // a folder that tells names apart by case (Rec.pxc beside REC.pxc) holds the exact one too
    std::error_code error;
    std::optional<std::string> found;
    fs::directory_iterator entry(fs::path(folder), error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const std::string candidate = entry->path().filename().string();
        if (candidate == name)
            return candidate;
        if (equalsNoCase(candidate, name) && (!found || lessNoCase(candidate, *found)))
            found = candidate;
    }
    return found;
}

#endif

} // namespace pelox::platform
