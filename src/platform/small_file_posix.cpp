/*
 * Reads a regular file through one descriptor: opened first, then checked with fstat, so the file
 * checked is the file read.
 */
#include "platform/small_file.h"

#include "platform/internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelox::platform {

std::string readRegularFile(const std::string& path, std::size_t limit, bool whole) {
    // O_NONBLOCK so that opening a FIFO with no writer returns at once; fstat then refuses it
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        cannotRead(path, std::strerror(errno));
    // Closes the descriptor on every way out, including the exceptions cannotRead and the checks
    // throw.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0)
        cannotRead(path, std::strerror(errno));
    // A head may come from a file of any size, so 0 stands in for its size and passes any limit.
    checkSmallFile(path, S_ISDIR(info.st_mode), S_ISREG(info.st_mode),
                   whole ? static_cast<unsigned long long>(info.st_size) : 0, limit);
    std::string content;
    char buffer[65536];
    while (whole || content.size() < limit) {
        // For a head of 100000 bytes the first read asks for 65536 and the next for at most 34464
        // if that one was filled.
        const std::size_t wanted =
            whole ? sizeof buffer : std::min(sizeof buffer, limit - content.size());
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            cannotRead(path, std::strerror(errno));
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
        if (whole)
            checkSize(path, content.size(), limit); // grew while being read
    }
    return content;
}

} // namespace pelox::platform
