#pragma once

#include <string>
#include <vector>

namespace pelox::platform {

// The volumes the drive list offers, by their root folder: the drive roots where there are drive
// letters, else the mounted file systems that hold user files, "/" first. Throws PlatformError
// only when the list cannot be held in memory.
std::vector<std::string> mountedVolumes();

// The volume of the list whose root is the longest prefix of path (compared without regard to
// case where there are drive letters); -1 when none is.
int volumeOf(const std::string& path, const std::vector<std::string>& volumes);

} // namespace pelox::platform
