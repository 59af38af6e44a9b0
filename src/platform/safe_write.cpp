#include "platform/safe_write.h"

#include "platform/folders.h"
#include "platform/platform_error.h"
#include "platform/windows_reason.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#ifdef _WIN32
#include <filesystem>
#include <windows.h>
#else
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelox::platform {
namespace {

constexpr std::size_t SuffixLength = 12;

// Enough random letters that another program cannot guess the temporary name in advance.
std::string randomSuffix() {
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
    std::string suffix(SuffixLength, ' ');
    for (char& c : suffix)
        c = Letters[pick(source)];
    return suffix;
}

// A write cut off by a crash leaves its temporary file; one this old (a slow disk and a clock off
// by a little included) is no write under way.
constexpr std::chrono::hours StaleAfter(1);

// What every temporary name of the file called name starts with; long names are cut so the
// temporary one stays a legal name.
std::string temporaryPrefix(const std::string& name) {
    return "." + name.substr(0, 200) + ".";
}

// A hidden name beside target.
std::string temporaryNameBeside(const std::string& target) {
    const std::string name = lastComponent(target);
    const std::string folderPart = target.substr(0, target.size() - name.size());
    return folderPart + temporaryPrefix(name) + randomSuffix();
}

bool isTemporaryName(std::string_view entry, std::string_view prefix) {
    const auto letterOrDigit = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    return entry.size() == prefix.size() + SuffixLength && entry.starts_with(prefix) &&
           std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                       letterOrDigit);
}

[[noreturn]] void cannotWrite(const std::string& path, const std::string& why) {
    throw PlatformError("cannot write " + path + ": " + why);
}

std::string freshName(const std::string& path, const std::string& target) {
    try {
        return temporaryNameBeside(target);
    } catch (const std::exception& error) { // no source of random numbers
        cannotWrite(path, error.what());
    }
}

#ifndef _WIN32

// Permission bits say read-only even where access() would let the administrator through.
bool marksWritable(const std::string& path, int accessMode) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && (info.st_mode & 0222) != 0 &&
           access(path.c_str(), accessMode) == 0;
}

// A link is written through, as an editor would: the file it names is replaced, the link stays.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        char target[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), target, sizeof target);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target)
            return current;
        const std::string next(target, static_cast<std::size_t>(length));
        current = next.starts_with('/') || folderOf(current).empty()
                      ? next
                      : joinPath(folderOf(current), next);
    }
    return current;
}

// The temporary file's descriptor and name until it has taken the target's place.
class Temporary {
public:
    ~Temporary() {
        if (fd >= 0)
            close(fd);
        if (!name.empty())
            unlink(name.c_str());
    }
    int fd = -1;
    std::string name;
};

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const std::size_t step = std::min<std::size_t>(content.size(), 1 << 30);
        const ssize_t written = write(fd, content.data(), step);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The rename is only lasting once the folder itself is on disk; not every file system can
// sync a folder, so this is best effort.
void syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Best effort: a save that worked is no worse for a leftover it could not remove. Only regular
// files of our own name pattern for this one target go, never a link or anything else.
void removeStaleTemporaries(const std::string& target) {
    const std::string folderPart = folderOf(target);
    const std::string folder = folderPart.empty() ? "." : folderPart;
    const std::string prefix = temporaryPrefix(lastComponent(target));
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const int fd = dirfd(dir);
    const std::time_t cutoff =
        std::time(nullptr) - std::chrono::duration_cast<std::chrono::seconds>(StaleAfter).count();
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir)) {
        struct stat info {};
        if (isTemporaryName(entry->d_name, prefix) &&
            fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_mtime < cutoff)
            stale.emplace_back(entry->d_name);
    }
    for (const std::string& name : stale)
        unlinkat(fd, name.c_str(), 0);
    closedir(dir);
}

#else

void removeStaleTemporaries(const std::string& target) {
    namespace fs = std::filesystem;
    const std::string folderPart = folderOf(target);
    const std::string prefix = temporaryPrefix(lastComponent(target));
    const auto cutoff = fs::file_time_type::clock::now() - StaleAfter;
    std::error_code error;
    std::vector<fs::path> stale;
    fs::directory_iterator entry(fs::path(folderPart.empty() ? "." : folderPart), error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::error_code ignored;
        if (isTemporaryName(entry->path().filename().string(), prefix) &&
            fs::is_regular_file(entry->symlink_status(ignored)) &&
            entry->last_write_time(ignored) < cutoff)
            stale.push_back(entry->path());
    }
    for (const fs::path& path : stale)
        fs::remove(path, error);
}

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

#endif

} // namespace

void checkReplaceable(const std::string& path) {
    std::string folder = folderOf(path);
    if (folder.empty())
        folder.assign(1, '.'); // GCC 12 warns of a false overlap for = "."
    if (!isFolder(folder))
        throw PlatformError("cannot write " + path + ": the folder does not exist");
#ifndef _WIN32
    if (!marksWritable(folder, W_OK | X_OK))
        throw PlatformError("cannot write " + path + ": the folder is read-only");
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            throw PlatformError("cannot write " + path + ": it is a folder");
        if (!marksWritable(path, W_OK))
            throw PlatformError("cannot write " + path + ": the file is read-only");
    }
#else
    if (isFolder(path))
        throw PlatformError("cannot write " + path + ": it is a folder");
    // the rename would put the new file over a read-only one on some systems (Wine does)
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw PlatformError("cannot write " + path + ": the file is read-only");
#endif
}

#ifndef _WIN32

void replaceFile(const std::string& path, std::string_view content) {
    checkReplaceable(path);
    const std::string target = followLinks(path);
    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;

    Temporary temporary;
    // 0666 lets the umask decide for a new file, as for any file the user creates.
    for (int attempt = 0; temporary.fd < 0; ++attempt) {
        const std::string name = freshName(path, target);
        temporary.fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temporary.fd >= 0)
            temporary.name = name;
        else if (errno != EEXIST || attempt == 100)
            cannotWrite(path, std::strerror(errno));
    }
    if (exists && fchmod(temporary.fd, old.st_mode & 0777) != 0)
        cannotWrite(path, std::strerror(errno));
    if (!writeAll(temporary.fd, content))
        cannotWrite(path, std::strerror(errno));
    // Some file systems cannot sync at all; that is no reason to refuse the save.
    if (fsync(temporary.fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != ENOSYS)
        cannotWrite(path, std::strerror(errno));
    // A file system that writes late (NFS, a full disk) may only say so here.
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (close(fd) != 0)
        cannotWrite(path, std::strerror(errno));
    if (rename(temporary.name.c_str(), target.c_str()) != 0)
        cannotWrite(path, std::strerror(errno));
    temporary.name.clear();
    const std::string folder = folderOf(target);
    syncFolder(folder.empty() ? "." : folder);
    removeStaleTemporaries(target);
}

#else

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
    removeStaleTemporaries(path);
}

#endif

} // namespace pelox::platform
