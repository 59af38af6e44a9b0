#include "platform/volumes.h"

#include "platform/internal.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pelox::platform {
namespace {

constexpr const char* MountInfo = "/proc/self/mountinfo";

// mountinfo, or the older mounts table where there is none.
std::vector<Mount> readMountTable() {
    std::ifstream table(MountInfo);
    const bool mountinfo = table.is_open();
    if (!mountinfo)
        table.open("/proc/mounts");
    const std::string text{std::istreambuf_iterator<char>(table), std::istreambuf_iterator<char>()};
    return parseMountTable(text, mountinfo);
}

// A mount whose file system does not answer offers nothing to browse, nor does a single file
// mounted over another. Network shares are not asked (see isNetworkMount).
bool readyFolder(const std::string& root) {
    struct statvfs volume {};
    struct stat info {};
    return statvfs(root.c_str(), &volume) == 0 && stat(root.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

} // namespace

std::vector<std::string> volumeRoots() {
    std::vector<std::string> roots{"/"};
    for (const Mount& mount : readMountTable()) {
        if (!isSystemMount(mount) && (isNetworkMount(mount) || readyFolder(mount.root)))
            roots.push_back(mount.root);
    }
    return roots;
}

bool rootCovers(const std::string& root, const std::string& path) {
    if (root == "/")
        return path.starts_with("/");
    return path == root || path.starts_with(root + "/");
}

// The kernel marks the open table at each mount and unmount, and clears the mark for this
// descriptor when a poll has seen it. A system without the table has nothing to watch.
VolumeChanges::VolumeChanges() : descriptor_(open(MountInfo, O_RDONLY | O_CLOEXEC)) {}

VolumeChanges::~VolumeChanges() {
    if (descriptor_ >= 0)
        close(descriptor_);
}

bool VolumeChanges::changed() {
    if (descriptor_ < 0)
        return false;
    pollfd table{descriptor_, POLLPRI, 0};
    return poll(&table, 1, 0) == 1 && (table.revents & (POLLPRI | POLLERR)) != 0;
}

} // namespace pelox::platform
