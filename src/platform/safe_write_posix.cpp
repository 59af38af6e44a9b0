#include "platform/safe_write.h"

#include "platform/folders.h"
#include "platform/internal.h"
#include "platform/platform_error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pelox::platform {
namespace {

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

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

// Only regular files of our own name pattern for this one target go, never a link or anything
// else.
void removeTemporaries(const std::string& folder,
                       const std::function<bool(std::string_view)>& isTemporary,
                       std::chrono::seconds olderThan) {
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        return;
    const int fd = dirfd(dir.get());
    const std::time_t cutoff = std::time(nullptr) - olderThan.count();
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir.get())) {
        struct stat info {};
        if (isTemporary(entry->d_name) &&
            fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            (olderThan.count() == 0 || info.st_mtime < cutoff))
            stale.emplace_back(entry->d_name);
    }
    for (const std::string& name : stale)
        unlinkat(fd, name.c_str(), 0);
}

void checkWritable(const std::string& path, const std::string& folder) {
    if (!marksWritable(folder, W_OK | X_OK))
        throw PlatformError("cannot write " + path + ": the folder is read-only");
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            throw PlatformError("cannot write " + path + ": it is a folder");
        if (!marksWritable(path, W_OK))
            throw PlatformError("cannot write " + path + ": the file is read-only");
    }
}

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
    clearStaleTemporaries(target);
}

} // namespace pelox::platform
