#pragma once

#include <string>

namespace pelox::test {

// A share over the network that can stop answering, for the tests and the bench: the tests' own
// FUSE file system (held_fs) showing a backing folder at a mount point, in a mount namespace of
// this process's own, so no other program sees it and it goes with the process. Needs root and
// /dev/fuse (Linux).
class HeldShare {
public:
    // Why no share can be mounted here, for a test to say as it skips; empty when one can. Enters
    // this process's own mount namespace on the way.
    static std::string unavailable();

    // Mounts backing at mountPoint (an empty folder), each call answered after delayMs, or held
    // from the start. Throws std::runtime_error when it cannot.
    HeldShare(const std::string& backing, const std::string& mountPoint, bool held = false,
              int delayMs = 0);
    // Frees what is still held for good (the connection aborted), unmounts, ends held_fs.
    ~HeldShare();
    HeldShare(const HeldShare&) = delete;
    HeldShare& operator=(const HeldShare&) = delete;

    void hold();    // every call from now on waits
    void release(); // until this
    // Every call held fails at once, and every later one too: what a test does once it has
    // seen the window while the share held its calls, so that no thread stays held.
    void abort();

private:
    std::string mountPoint_;
    std::string connection_; // the kernel's number of the mount, under /sys/fs/fuse/connections
    int child_ = -1;
};

} // namespace pelox::test
