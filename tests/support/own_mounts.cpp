/*
 * Gives the process a private mount namespace and keeps a list of the mounts made, so that they
 * can be undone.
 */
#include "support/own_mounts.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace pelox::test {

std::string OwnMounts::enter() {
    if (geteuid() != 0)
        return "mounting needs root";
    // A new namespace can still share mount events with the old one; making the whole tree private
    // stops that.
    if (unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        return std::string("no mount namespace of our own: ") + std::strerror(errno);
    return {};
}

OwnMounts::~OwnMounts() {
    // Last first, since a later mount may lie inside an earlier one.
    for (auto point = made_.rbegin(); point != made_.rend(); ++point)
        umount2(point->c_str(), MNT_DETACH);
}

std::string OwnMounts::mount(const std::string& point, const char* source, const char* type,
                             unsigned long flags, const char* data) {
    if (::mount(source, point.c_str(), type, flags, data) != 0)
        return point + ": " + std::strerror(errno);
    made_.push_back(point);
    return {};
}

} // namespace pelox::test
