#include "platform/volumes.h"

#include "platform/internal.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace pelox::platform {
namespace {

// Kernel and runtime file systems: nobody keeps ROMs there.
bool systemMount(const std::string& root, const std::string& type) {
    static constexpr std::array<std::string_view, 5> systemRoots{"/proc", "/sys", "/dev", "/run",
                                                                 "/snap"};
    for (std::string_view system : systemRoots) {
        if (root == system || root.starts_with(std::string(system) + "/"))
            return !root.starts_with("/run/media/");
    }
    static constexpr std::array<std::string_view, 6> systemTypes{"proc",   "sysfs",   "devtmpfs",
                                                                 "cgroup", "cgroup2", "autofs"};
    return std::find(systemTypes.begin(), systemTypes.end(), type) != systemTypes.end();
}

// The kernel writes a blank, tab, new line or backslash in a mount point as \ and three octal
// digits.
std::string unescapeMountField(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) &&
            octal(i + 3)) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

struct Mount {
    std::string root;
    std::string type;
};

// mountinfo: the mount point is the fifth field, the type the first after the lone "-" that
// ends the optional fields. The older mounts table has them second and third.
std::vector<Mount> readMountTable() {
    std::vector<Mount> mounts;
    std::ifstream table("/proc/self/mountinfo");
    const bool mountinfo = table.is_open();
    if (!mountinfo)
        table.open("/proc/mounts");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string field; words >> field;)
            fields.push_back(field);
        if (!mountinfo) {
            if (fields.size() >= 3)
                mounts.push_back({unescapeMountField(fields[1]), fields[2]});
            continue;
        }
        const auto separator =
            std::find(fields.begin() + std::min<std::size_t>(fields.size(), 6), fields.end(), "-");
        if (fields.size() >= 5 && separator != fields.end() && separator + 1 != fields.end())
            mounts.push_back({unescapeMountField(fields[4]), *(separator + 1)});
    }
    return mounts;
}

// A mount whose file system does not answer (a network share gone away) offers nothing to
// browse, nor does a single file mounted over another.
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
        if (!systemMount(mount.root, mount.type) && readyFolder(mount.root))
            roots.push_back(mount.root);
    }
    return roots;
}

bool rootCovers(const std::string& root, const std::string& path) {
    if (root == "/")
        return path.starts_with("/");
    return path == root || path.starts_with(root + "/");
}

} // namespace pelox::platform
