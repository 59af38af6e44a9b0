#include "platform/volumes.h"

#include "platform/internal.h"
#include "platform/names.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace pelox::platform {
namespace {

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

} // namespace

std::vector<std::string> mountedVolumes() {
    return orPlatformError("cannot list the volumes", [] {
        std::vector<std::string> volumes = volumeRoots();
        std::sort(volumes.begin(), volumes.end(), [](const std::string& a, const std::string& b) {
            if ((a == "/") != (b == "/"))
                return a == "/";
            return lessNoCase(a, b);
        });
        volumes.erase(std::unique(volumes.begin(), volumes.end()), volumes.end());
        return volumes;
    });
}

int volumeOf(const std::string& path, const std::vector<std::string>& volumes) {
    int best = -1;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        if (rootCovers(volumes[i], path) &&
            (best < 0 || volumes[i].size() > volumes[static_cast<std::size_t>(best)].size()))
            best = static_cast<int>(i);
    }
    return best;
}

std::vector<Mount> parseMountTable(std::string_view text, bool mountinfo) {
    return orPlatformError("cannot read the mount table", [&] {
        std::vector<Mount> mounts;
        std::istringstream lines{std::string(text)};
        std::string line;
        while (std::getline(lines, line)) {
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
                std::find(fields.begin() + std::min<std::ptrdiff_t>(std::ssize(fields), 6),
                          fields.end(), "-");
            if (fields.size() >= 5 && separator != fields.end() && separator + 1 != fields.end())
                mounts.push_back({unescapeMountField(fields[4]), *(separator + 1)});
        }
        return mounts;
    });
}

bool isSystemMount(const Mount& mount) {
    static constexpr std::array<std::string_view, 5> systemRoots{"/proc", "/sys", "/dev", "/run",
                                                                 "/snap"};
    for (std::string_view system : systemRoots) {
        if (mount.root == system || mount.root.starts_with(std::string(system) + "/"))
            return !mount.root.starts_with("/run/media/");
    }
    static constexpr std::array<std::string_view, 6> systemTypes{"proc",   "sysfs",   "devtmpfs",
                                                                 "cgroup", "cgroup2", "autofs"};
    return std::find(systemTypes.begin(), systemTypes.end(), mount.type) != systemTypes.end();
}

bool isNetworkMount(const Mount& mount) {
    static constexpr std::array<std::string_view, 12> networkTypes{
        "nfs", "nfs4", "cifs", "smb3",      "smbfs",      "ncpfs",
        "afs", "ceph", "9p",   "glusterfs", "fuse.sshfs", "fuse.rclone"};
    return std::find(networkTypes.begin(), networkTypes.end(), mount.type) != networkTypes.end();
}

} // namespace pelox::platform
