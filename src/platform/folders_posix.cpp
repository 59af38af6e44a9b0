#include "platform/folders.h"

#include "platform/internal.h"
#include "platform/platform_error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace pelox::platform {

// The entry as readdir gave it, and the open folder to look a link up in.
struct FolderEntry::Native {
    int folderFd;
    const dirent* entry;
};

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw PlatformError(what + " " + path + ": " + std::strerror(errno));
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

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
    FolderEntry::Native native{dirfd(dir.get()), nullptr};
    errno = 0;
    while ((native.entry = readdir(dir.get())) != nullptr) {
        const std::string_view name = native.entry->d_name;
        if (name != "." && name != "..")
            visit(FolderEntry(name, native));
        errno = 0;
    }
    if (errno != 0)
        fail("cannot read the folder", folder);
}

bool hasExactName(const std::string& folder, std::string_view name) {
    struct stat info {};
    return lstat(joinPath(folder, name).c_str(), &info) == 0;
}

} // namespace pelox::platform
