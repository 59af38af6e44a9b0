#pragma once

#include <cstddef>
#include <string>

namespace pelox::platform {

// The whole content of a regular file of at most limit bytes. Never blocks: a FIFO, a device or
// a folder is refused rather than opened for reading. Throws PlatformError naming the path.
std::string readSmallFile(const std::string& path, std::size_t limit);

} // namespace pelox::platform
