#include "platform/folders.h"

#include "platform/internal.h"
#include "platform/platform_error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace pelox::platform {

// The entry as readdir gave it, and the open folder to look a link up in.
struct FolderEntry::Native {
    // Borrowed from the open DIR, which closes it; valid only while the scan runs.
    int folderFd;
    const dirent* entry;
};

namespace {

// Reads errno, so it must come straight after the call that failed, or after errno has been set by
// hand.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw PlatformError(what + " " + path + ": " + std::strerror(errno));
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The folder changeFolder entered last, by the path it was given; never destroyed, so a thread
// still at work when the program ends finds it.
struct Entered {
    std::mutex mutex;
    std::string path;
};
Entered& entered() {
    static auto* folder = new Entered;
    return *folder;
}

// Whether path names the folder the system has as current: the same file, however reached.
bool namesCurrentFolder(const std::string& path) {
    struct stat named {
    }, current{};
    return !path.empty() && stat(path.c_str(), &named) == 0 && stat(".", &current) == 0 &&
           named.st_dev == current.st_dev && named.st_ino == current.st_ino;
}

} // namespace

std::filesystem::path fileSystemPath(const std::string& name) {
    return std::filesystem::path(name);
}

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
    // Given no buffer, realpath allocates the result with malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved)
        fail("no such folder", path);
    std::string result(resolved.get());
    if (!isFolder(result)) {
        // realpath succeeds on a plain file too and leaves no error behind, so the reason is set
        // here for fail to report.
        errno = ENOTDIR;
        fail("not a folder", path);
    }
    return result;
}

// The system keeps the current folder with its links resolved; the path it was reached by is
// kept here, as a shell keeps $PWD, while it still leads to the same folder.
std::string currentFolder() {
    {
        Entered& folder = entered();
        const std::lock_guard lock(folder.mutex);
        if (namesCurrentFolder(folder.path))
            return folder.path;
    }
    // the shell's, when it is a clean absolute path of this folder (as get_current_dir_name)
    if (const char* pwd = std::getenv("PWD");
        pwd && *pwd == '/' && absolutePath(pwd) == pwd && namesCurrentFolder(pwd))
        return pwd;
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    if (!cwd)
        fail("cannot read the current folder", "");
    return cwd.get();
}

// ".." is folded from the path's text first, as a shell's cd does: the folder above a link is
// the one that holds the link.
void changeFolder(const std::string& path) {
    const std::string target = path.empty() ? std::string() : absolutePath(path);
    if (target.empty() || chdir(target.c_str()) != 0)
        fail("cannot change to the folder", path);
    Entered& folder = entered();
    const std::lock_guard lock(folder.mutex);
    folder.path = target;
}

void makeOwnFolders(const std::string& folder) {
    // The chain runs from the root down, so each parent exists before its child is made. A step
    // that is already there is accepted and keeps its permissions.
    for (const std::string& step : folderChain(folder))
        if (mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
            fail("cannot make the folder", step);
    // EEXIST also comes back when a file has the name, so only this check tells that a folder is
    // really there.
    if (!isFolder(folder))
        throw PlatformError("cannot make the folder " + folder + ": a file has its name");
}

// d_type answers for nearly every entry; only links and file systems without it need a stat.
FolderEntry::Kind FolderEntry::lookUpKind() const {
    switch (native_->entry->d_type) {
    case DT_REG:
        return Kind::File;
    case DT_DIR:
        return Kind::Folder;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat info {};
        // With flags 0 the link is followed, the name being taken relative to the open folder. A
        // link whose target is gone fails here and counts as Other.
        if (fstatat(native_->folderFd, native_->entry->d_name, &info, 0) != 0)
            return Kind::Other;
        if (S_ISREG(info.st_mode))
            return Kind::File;
        return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
    }
    default:
        return Kind::Other;
    }
}

void scanEntries(const std::string& folder, const std::function<void(const FolderEntry&)>& visit) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        fail("cannot read the folder", folder);
    // One Native serves the whole scan and its entry pointer moves on with each readdir, so a
    // FolderEntry kept after its visit would no longer describe its own entry.
    FolderEntry::Native native{dirfd(dir.get()), nullptr};
    errno = 0;
    while ((native.entry = readdir(dir.get())) != nullptr) {
        const std::string_view name = native.entry->d_name;
        if (name != "." && name != "..")
            visit(FolderEntry(name, native));
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // The visit may have left errno set, so it is cleared before each call.
        errno = 0;
    }
    if (errno != 0)
        fail("cannot read the folder", folder);
}

bool hasExactName(const std::string& folder, std::string_view name) {
    struct stat info {};
    // lstat does not follow links, so a link whose target is gone still counts as a name in use.
    return lstat(joinPath(folder, name).c_str(), &info) == 0;
}

} // namespace pelox::platform
