#include "platform/home_lock.h"

#include "platform/platform_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelox::platform {

struct HomeLock::Handles {
    int fd = -1;
    int folderFd = -1;
};

namespace {

// flock belongs to the open file description, not the process as fcntl's record locks do. An
// error is the system's errno, 0 when locked, EWOULDBLOCK when another holder has it.
int lockWithoutWaiting(int fd) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace

HomeLock::HomeLock(const std::string& folder) : handles_(std::make_unique<Handles>()) {
    int& fd = handles_->fd;
    int& folderFd = handles_->folderFd;
    const auto cannotLock = [&](const std::string& why) {
        release();
        throw PlatformError("cannot lock " + folder + ": " + why);
    };
    // close-on-exec, all of it: a launched emulator must not keep the home locked after Pelox ends
    folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    struct stat home {};
    if (folderFd < 0 || fstat(folderFd, &home) != 0)
        cannotLock(std::strerror(errno));
    // Never through a link, never waiting on a FIFO that someone planted, even in a home that is
    // shared read-only; whatever is there must be a regular file of the user's or of the home's
    // owner, who made it when the home was written.
    constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    fd = openat(folderFd, FileName, O_RDWR | O_CREAT | Flags, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = openat(folderFd, FileName, O_RDONLY | Flags); // one left by a writer
    if (fd < 0)
        cannotLock(errno == ELOOP ? std::string(FileName) + " is a link" : std::strerror(errno));
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        (info.st_uid != geteuid() && info.st_uid != home.st_uid))
        cannotLock(std::string(FileName) + " is not a regular file of the home's");
    int error = lockWithoutWaiting(fd);
    // The folder too: it stays while this holder lives even when the file is removed or replaced
    // behind it, so a later holder that locks a new file is still told. A file system that cannot
    // lock a folder (NFS) leaves the file alone to do it.
    if (error == 0) {
        error = lockWithoutWaiting(folderFd);
        if (error != 0 && error != EWOULDBLOCK) {
            close(folderFd);
            folderFd = -1;
            error = 0;
        }
    }
    if (error == EWOULDBLOCK) {
        release();
        return;
    }
    if (error != 0)
        cannotLock(std::strerror(error));
    held_ = true;
}

HomeLock::~HomeLock() {
    release();
}

void HomeLock::release() noexcept {
    if (!handles_)
        return;
    // a lock goes with the last descriptor of its open file description
    for (int* fd : {&handles_->fd, &handles_->folderFd}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

} // namespace pelox::platform
