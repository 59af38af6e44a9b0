#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelox::platform {

// The volumes the drive list offers, by their root folder: the drive roots where there are drive
// letters, else the mounted file systems that hold user files, "/" first. Throws PlatformError
// only when the list cannot be held in memory.
std::vector<std::string> mountedVolumes();

// The volume of the list whose root is the longest prefix of path (compared without regard to
// case where there are drive letters); -1 when none is.
int volumeOf(const std::string& path, const std::vector<std::string>& volumes);

// Tells, without blocking, that the system's volumes may have changed: on Linux the kernel marks
// the mount table (POLLPRI on /proc/self/mountinfo); on Windows the set of drive letters is
// compared with the last one seen (a card put in a reader whose letter is there already shows at
// the next change of letters).
class VolumeChanges {
public:
    VolumeChanges(); // never fails: without a table to watch, nothing is ever changed
    ~VolumeChanges();
    VolumeChanges(const VolumeChanges&) = delete;
    VolumeChanges& operator=(const VolumeChanges&) = delete;

    // A descriptor that shows an exceptional condition (POLLPRI) once for each change, for an
    // event loop to wait on; -1 where the system has none, and changed() is asked on a timer.
    int descriptor() const { return descriptor_; }
    // True once for each change since it was last asked.
    bool changed();

private:
    int descriptor_ = -1;
    [[maybe_unused]] unsigned long lastSeen_ = 0; // Windows: the drive letters seen last
};

// One line of a Linux mount table: where a file system is mounted, and its type.
struct Mount {
    std::string root;
    std::string type;
    bool operator==(const Mount&) const = default;
};

// The mounts a Linux mount table lists, in its order. mountinfo: the layout of
// /proc/self/mountinfo (the mount point fifth, the type after the lone "-" that ends the
// optional fields); else that of /proc/mounts (second and third). A blank, tab, new line or
// backslash in a mount point comes as \ and three octal digits. Lines of neither shape are passed
// over.
std::vector<Mount> parseMountTable(std::string_view text, bool mountinfo);

// Kernel and runtime file systems, which hold nobody's ROMs.
bool isSystemMount(const Mount& mount);

// A share over the network: the drive list takes the table's word for it, since a look at one
// whose server has gone can wait for ever.
bool isNetworkMount(const Mount& mount);

} // namespace pelox::platform
