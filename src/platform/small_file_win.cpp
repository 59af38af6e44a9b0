#include "platform/small_file.h"

#include "platform/internal.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace pelox::platform {

namespace {

// At most limit bytes; past them a whole read is refused, a head is cut.
std::string readRegularFile(const std::string& path, std::size_t limit, bool whole) {
    struct _stat64 info {};
    if (_stat64(path.c_str(), &info) != 0)
        cannotRead(path, std::strerror(errno));
    checkSmallFile(path, (info.st_mode & _S_IFDIR) != 0, (info.st_mode & _S_IFREG) != 0,
                   whole ? static_cast<unsigned long long>(info.st_size) : 0, limit);
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        cannotRead(path, std::strerror(errno));
    std::string content;
    if (whole) {
        content.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    } else {
        content.resize(limit);
        stream.read(content.data(), static_cast<std::streamsize>(limit));
        content.resize(static_cast<std::size_t>(stream.gcount()));
    }
    if (stream.bad())
        cannotRead(path, std::strerror(errno));
    if (whole)
        checkSize(path, content.size(), limit);
    return content;
}

} // namespace

std::string readSmallFile(const std::string& path, std::size_t limit) {
    return readRegularFile(path, limit, true);
}

std::string readFileHead(const std::string& path, std::size_t limit) {
    return readRegularFile(path, limit, false);
}

} // namespace pelox::platform
