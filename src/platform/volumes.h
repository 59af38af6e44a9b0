#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelox::platform {

// The volumes the drive list offers, by their root folder: the drive roots where there are drive
// letters, else the mounted file systems that hold user files, "/" first. Each is looked at, all
// at once, for a moment at most: one that has not answered by then is offered at the system's
// word. Throws PlatformError only when the list cannot be held in memory.
std::vector<std::string> mountedVolumes();

// The volume of the list whose root is the longest prefix of path (compared without regard to
// case where there are drive letters); -1 when none is.
int volumeOf(const std::string& path, const std::vector<std::string>& volumes);

// One volume as the system lists it, before any look at it.
struct ListedVolume {
    enum class Look {
        Never,   // offered at the list's word: a network share, whose server may have gone
        Once,    // looked at when it appears
        Changes, // looked at again at every change: a drive letter may hold new media
    };
    std::string root;
    std::string identity; // the same for as long as this mount of it lasts
    Look look = Look::Once;
    bool operator==(const ListedVolume&) const = default;
};

// The volumes the system lists now that the drive list could offer, none looked at: on Linux
// the user mounts of one read of the mount table, "/" always among them; on Windows the drive
// roots. Throws PlatformError only when the list cannot be held in memory.
std::vector<ListedVolume> listedVolumes();

// Whether the volume whose root is root offers a folder to browse: a look at its file system,
// which waits for as long as that does (a stick being pulled, a share whose server went). The
// window makes it off its own thread.
bool volumeAnswers(const std::string& root);

// Roots in the drive list's order: "/" first, then in name order (without regard to case where
// there are drive letters), each once.
std::vector<std::string> volumeOrder(std::vector<std::string> roots);

// The volumes the drive list offers, followed from one read of the system's list to the next:
// what went is dropped, what stays keeps the answer its look gave, and only a volume that
// appeared (or on Windows every drive, after a change of letters) is to be looked at, by the
// caller. Until its first look answers, a volume is offered if one at its root was before.
class FollowedVolumes {
public:
    // What one read found against the one before.
    struct Read {
        bool changed = false; // the list differs from the last
        bool went = false;    // a root of the last is no longer listed
        std::vector<ListedVolume> toLookAt;
    };
    Read take(std::vector<ListedVolume> listed);
    // A look's answer; one for a mount that has gone since changes nothing.
    void answered(const std::string& identity, bool answers);
    // What the drive list offers: the volumes that answered or need no look, in its order.
    std::vector<std::string> volumes() const;

private:
    struct Followed {
        ListedVolume volume;
        bool answers = false;
    };
    std::vector<Followed> followed_;
};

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
    // listedVolumes, read through the watched table where there is one; a table that changed
    // in none of its user mounts is not read through again.
    std::vector<ListedVolume> listed();

private:
    int descriptor_ = -1;
    [[maybe_unused]] unsigned long lastSeen_ = 0; // Windows: the drive letters seen last
    std::string lastTable_;                       // Linux: the table read last, and its list
    std::vector<ListedVolume> lastListed_;
};

// One line of a Linux mount table: where a file system is mounted, its type, and the number the
// table gives this mount (none in /proc/mounts).
struct Mount {
    std::string root;
    std::string type;
    std::string id = {};
    bool operator==(const Mount&) const = default;
};

// The mounts a Linux mount table lists, in its order. mountinfo: the layout of
// /proc/self/mountinfo (the mount's number first, the mount point fifth, the type after the lone
// "-" that ends the optional fields); else that of /proc/mounts (second and third). A blank, tab,
// new line or backslash in a mount point comes as \ and three octal digits. Lines of neither shape
// are passed over.
std::vector<Mount> parseMountTable(std::string_view text, bool mountinfo);

// Whether two readings of /proc/self/mountinfo list the same user mounts: the lines where they
// differ hold kernel and runtime file systems alone. A conservative answer: false may be given
// for tables that list the same.
bool sameUserMounts(std::string_view before, std::string_view now);

// Kernel and runtime file systems, which hold nobody's ROMs.
bool isSystemMount(const Mount& mount);

// A share over the network: the drive list takes the table's word for it, since a look at one
// whose server has gone can wait for ever.
bool isNetworkMount(const Mount& mount);

} // namespace pelox::platform
