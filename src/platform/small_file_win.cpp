/*
 * Reads a whole file into memory, checking type and size by path before it is opened.
 */
#include "platform/small_file.h"

#include "platform/internal.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace pelox::platform {

std::string readSmallFile(const std::string& path, std::size_t limit) {
    struct _stat64 info {};
    if (_stat64(path.c_str(), &info) != 0)
        cannotRead(path, std::strerror(errno));
    checkSmallFile(path, (info.st_mode & _S_IFDIR) != 0, (info.st_mode & _S_IFREG) != 0,
                   static_cast<unsigned long long>(info.st_size), limit);
    // Binary mode leaves line ends as they are, so the size below counts the file's own bytes.
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        cannotRead(path, std::strerror(errno));
    std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad())
        cannotRead(path, std::strerror(errno));
    // The file may have grown since _stat64 gave its size.
    checkSize(path, content.size(), limit);
    return content;
}

} // namespace pelox::platform
