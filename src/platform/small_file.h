#pragma once

#include <cstddef>
#include <string>

namespace pelox::platform {

// The whole content of a regular file of at most limit bytes. Never blocks: a FIFO, a device or
// a folder is refused rather than opened for reading. Throws PlatformError naming the path.
std::string readSmallFile(const std::string& path, std::size_t limit);

// The first limit bytes of a regular file (all of a smaller one), refusing the same as
// readSmallFile, size apart: for a look at a file that may be large and of another kind.
std::string readFileHead(const std::string& path, std::size_t limit);

} // namespace pelox::platform
