/*
 * Reads a whole file through one descriptor: type and size are checked on the open file itself, so
 * no other file can take the path between check and read.
 */
#include "platform/small_file.h"

#include "platform/internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelox::platform {

std::string readSmallFile(const std::string& path, std::size_t limit) {
    // O_NONBLOCK so that opening a FIFO with no writer returns at once; fstat then refuses it
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        cannotRead(path, std::strerror(errno));
    // Closes the descriptor on each way out, also when an exception leaves the function.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0)
        cannotRead(path, std::strerror(errno));
    checkSmallFile(path, S_ISDIR(info.st_mode), S_ISREG(info.st_mode),
                   static_cast<unsigned long long>(info.st_size), limit);
    std::string content;
    char buffer[65536];
    // The size is checked after each block, so a file that keeps growing is noticed within one
    // buffer of limit.
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            cannotRead(path, std::strerror(errno));
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
        checkSize(path, content.size(), limit); // grew while being read
    }
    return content;
}

} // namespace pelox::platform
