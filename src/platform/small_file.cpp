/*
 * Holds the size and kind checks and the error texts that readers of small files share. Both
 * public readers go through readRegularFile and differ only in its last argument: whether the
 * whole file is wanted or just its head.
 */
#include "platform/small_file.h"

#include "platform/internal.h"
#include "platform/platform_error.h"

namespace pelox::platform {
namespace {

// 2097152 gives "2 MiB", 1500 gives "1500 bytes".
std::string sizeLimit(std::size_t limit) {
    return limit % (1024 * 1024) == 0 ? std::to_string(limit / (1024 * 1024)) + " MiB"
                                      : std::to_string(limit) + " bytes";
}

} // namespace

std::string readSmallFile(const std::string& path, std::size_t limit) {
    return readRegularFile(path, limit, true);
}

std::string readFileHead(const std::string& path, std::size_t limit) {
    return readRegularFile(path, limit, false);
}

void cannotRead(const std::string& path, const std::string& why) {
    throw PlatformError("cannot read " + path + ": " + why);
}

// The folder test comes first, since a folder is not a regular file either and would get the
// vaguer message.
void checkSmallFile(const std::string& path, bool folder, bool regular, unsigned long long size,
                    std::size_t limit) {
    if (folder)
        cannotRead(path, "it is a folder");
    if (!regular)
        cannotRead(path, "it is not a regular file");
    checkSize(path, size, limit);
}

// A file of exactly limit bytes passes.
void checkSize(const std::string& path, unsigned long long size, std::size_t limit) {
    if (size > limit)
        throw FileTooLarge("cannot read " + path + ": it is larger than " + sizeLimit(limit),
                           limit);
}

} // namespace pelox::platform
