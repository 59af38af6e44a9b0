#include "platform/small_file.h"

#include "platform/platform_error.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelox::platform {
namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw PlatformError("cannot read " + path + ": " + why);
}

std::string sizeLimit(std::size_t limit) {
    return limit % (1024 * 1024) == 0 ? std::to_string(limit / (1024 * 1024)) + " MiB"
                                      : std::to_string(limit) + " bytes";
}

} // namespace

#ifndef _WIN32

std::string readSmallFile(const std::string& path, std::size_t limit) {
    // O_NONBLOCK so that opening a FIFO with no writer returns at once; fstat then refuses it
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        refuse(path, std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0)
        refuse(path, std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        refuse(path, "it is a folder");
    if (!S_ISREG(info.st_mode))
        refuse(path, "it is not a regular file");
    if (static_cast<unsigned long long>(info.st_size) > limit)
        refuse(path, "it is larger than " + sizeLimit(limit));
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            refuse(path, std::strerror(errno));
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
        if (content.size() > limit) // grew while being read
            refuse(path, "it is larger than " + sizeLimit(limit));
    }
    return content;
}

#else

std::string readSmallFile(const std::string& path, std::size_t limit) {
    struct _stat64 info {};
    if (_stat64(path.c_str(), &info) != 0)
        refuse(path, std::strerror(errno));
    if ((info.st_mode & _S_IFDIR) != 0)
        refuse(path, "it is a folder");
    if ((info.st_mode & _S_IFREG) == 0)
        refuse(path, "it is not a regular file");
    if (static_cast<unsigned long long>(info.st_size) > limit)
        refuse(path, "it is larger than " + sizeLimit(limit));
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        refuse(path, std::strerror(errno));
    std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad())
        refuse(path, std::strerror(errno));
    if (content.size() > limit)
        refuse(path, "it is larger than " + sizeLimit(limit));
    return content;
}

#endif

} // namespace pelox::platform
