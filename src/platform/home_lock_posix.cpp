#include "platform/home_lock.h"

#include "platform/folders.h"
#include "platform/platform_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pelox::platform {

HomeLock::HomeLock(const std::string& folder) {
    const std::string path = joinPath(folder, FileName);
    // close-on-exec: a launched emulator must not keep the home locked after Pelox ends
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS))
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); // one left by a writer
    if (fd_ < 0)
        throw PlatformError("cannot lock " + folder + ": " + std::strerror(errno));
    // flock belongs to the open file description, not the process as fcntl's record locks do
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const int error = errno;
        release();
        if (error == EWOULDBLOCK)
            return;
        throw PlatformError("cannot lock " + folder + ": " + std::strerror(error));
    }
    held_ = true;
}

void HomeLock::release() noexcept {
    if (fd_ >= 0)
        close(fd_); // the lock goes with the last descriptor of its open file description
    fd_ = -1;
}

} // namespace pelox::platform
