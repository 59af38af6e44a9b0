#pragma once

#include "platform/platform_error.h"

#include <cstddef>
#include <string>

namespace pelox::platform {

// A file larger than the limit its reader set: refused before it is read.
class FileTooLarge : public PlatformError {
public:
    FileTooLarge(const std::string& what, std::size_t limit) : PlatformError(what), limit_(limit) {}
    std::size_t limit() const { return limit_; }

private:
    std::size_t limit_;
};

// The whole content of a regular file of at most limit bytes. Never blocks: a FIFO, a device or
// a folder is refused rather than opened for reading. Throws PlatformError naming the path, and
// FileTooLarge for a file past limit.
std::string readSmallFile(const std::string& path, std::size_t limit);

// The first limit bytes of a regular file (all of a smaller one), refusing the same as
// readSmallFile, size apart: for a look at a file that may be large and of another kind.
std::string readFileHead(const std::string& path, std::size_t limit);

} // namespace pelox::platform
