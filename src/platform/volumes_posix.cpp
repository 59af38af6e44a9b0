#include "platform/volumes.h"

#include "platform/internal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pelox::platform {
namespace {

constexpr const char* MountInfo = "/proc/self/mountinfo";

// What the open table holds now, read from its start.
std::string readTable(int fd) {
    std::string text;
    char buffer[16384];
    for (off_t at = 0;;) {
        const ssize_t got = pread(fd, buffer, sizeof buffer, at);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
    return text;
}

// mountinfo, or the older mounts table where there is none.
std::vector<Mount> readMountTable() {
    bool mountinfo = true;
    int fd = open(MountInfo, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        mountinfo = false;
        fd = open("/proc/mounts", O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        return {};
    const std::string text = readTable(fd);
    close(fd);
    return parseMountTable(text, mountinfo);
}

} // namespace

std::vector<ListedVolume> listedVolumes() {
    return orPlatformError("cannot list the volumes",
                           [] { return listedFromMounts(readMountTable()); });
}

// A mount whose file system does not answer offers nothing to browse, nor does a single file
// mounted over another.
bool volumeAnswers(const std::string& root) {
    struct statvfs volume {};
    struct stat info {};
    return statvfs(root.c_str(), &volume) == 0 && stat(root.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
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

std::vector<ListedVolume> VolumeChanges::listed() {
    if (descriptor_ < 0)
        return listedVolumes();
    return orPlatformError("cannot list the volumes", [&] {
        std::string table = readTable(descriptor_);
        if (!sameUserMounts(lastTable_, table))
            lastListed_ = listedFromMounts(parseMountTable(table, true));
        lastTable_ = std::move(table);
        return lastListed_;
    });
}

} // namespace pelox::platform
