#include "support/held_share.h"

#include "support/own_mounts.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pelox::test {
namespace {

constexpr const char* Connections = "/sys/fs/fuse/connections";

// The device of the mount at point ("0:52"), from the mount table, which the kernel answers
// without asking the file system; empty while there is none.
std::string deviceOf(const std::string& point) {
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mounted;
        fields >> id >> parent >> device >> root >> mounted;
        if (mounted == point)
            return device;
    }
    return {};
}

} // namespace

std::string HeldShare::unavailable() {
#ifndef HELD_FS_PATH
    return "held_fs was not built (it needs Debian's libfuse3-dev)";
#else
    if (geteuid() != 0)
        return "a FUSE mount of the tests' own needs root";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        return "no /dev/fuse here: " + std::string(std::strerror(errno));
    static const std::string entered = [] {
        std::string why = OwnMounts::enter();
        // where a held connection is aborted; mounted in this namespace only
        if (why.empty() && access((std::string(Connections) + "/.").c_str(), F_OK) == 0)
            mount("fusectl", Connections, "fusectl", 0, nullptr);
        return why;
    }();
    return entered;
#endif
}

HeldShare::HeldShare(const std::string& backing, const std::string& mountPoint, bool held,
                     int delayMs)
    : mountPoint_(mountPoint) {
#ifdef HELD_FS_PATH
    std::vector<std::string> arguments = {HELD_FS_PATH};
    if (held)
        arguments.push_back("--held");
    if (delayMs > 0) {
        arguments.push_back("--delay-ms");
        arguments.push_back(std::to_string(delayMs));
    }
    arguments.push_back(backing);
    arguments.push_back(mountPoint);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    child_ = fork();
    if (child_ == 0) {
        // its own words (libfuse's notes on its threads) stay out of what a test captures
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
#else
    (void)backing, (void)held, (void)delayMs;
#endif
    if (child_ < 0)
        throw std::runtime_error("cannot start held_fs");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string device;
    while ((device = deviceOf(mountPoint)).empty()) {
        if (std::chrono::steady_clock::now() > deadline || waitpid(child_, nullptr, WNOHANG) != 0)
            throw std::runtime_error("held_fs did not mount " + mountPoint);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // connections are named by the device's number, which for a FUSE mount is its minor one
    connection_ = device.substr(device.find(':') + 1);
}

HeldShare::~HeldShare() {
    release();
    abort();
    umount2(mountPoint_.c_str(), MNT_DETACH);
    kill(child_, SIGTERM);
    waitpid(child_, nullptr, 0);
}

void HeldShare::hold() {
    kill(child_, SIGUSR1);
}

void HeldShare::release() {
    kill(child_, SIGUSR2);
}

void HeldShare::abort() {
    std::ofstream(std::string(Connections) + "/" + connection_ + "/abort") << "1";
}

} // namespace pelox::test
