#pragma once

#include <memory>
#include <string>

namespace pelox::platform {

// A lock on a folder, held by one holder at a time for as long as the object lives: one open of
// the hidden file .pelox.lock in the folder, so two holders in one process see each other too.
// The file stays behind when the lock goes; removing it would let a later holder lock a file the
// next one no longer finds. Where the system can, the folder itself is locked as well, so a
// holder whose file was removed or replaced behind it is still seen.
class HomeLock {
public:
    static constexpr const char* FileName = ".pelox.lock";

    // Never waits. Throws PlatformError when the folder cannot hold a lock (read-only without a
    // lock file, a file system without locks, a .pelox.lock that is a link, a FIFO or anything
    // but a regular file of the home's).
    explicit HomeLock(const std::string& folder);
    ~HomeLock();
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    // False when another holder had the lock already; this one then holds nothing.
    bool held() const { return held_; }

private:
    struct Handles; // what the system holds the lock by, in home_lock_<system>.cpp

    void release() noexcept;

    std::unique_ptr<Handles> handles_;
    bool held_ = false;
};

} // namespace pelox::platform
