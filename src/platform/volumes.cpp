#include "platform/volumes.h"

#include "platform/names.h"
#include "platform/texts.h"

#include <QStorageInfo>
#include <algorithm>
#include <array>
#include <string_view>

namespace pelox::platform {
namespace {

#ifndef _WIN32
// Kernel and runtime file systems: nobody keeps ROMs there.
bool systemMount(const std::string& root, const QByteArray& type) {
    static constexpr std::array<std::string_view, 5> systemRoots{"/proc", "/sys", "/dev", "/run",
                                                                 "/snap"};
    for (std::string_view system : systemRoots) {
        if (root == system || root.starts_with(std::string(system) + "/"))
            return !root.starts_with("/run/media/");
    }
    static constexpr std::array<std::string_view, 6> systemTypes{"proc",   "sysfs",   "devtmpfs",
                                                                 "cgroup", "cgroup2", "autofs"};
    return std::find(systemTypes.begin(), systemTypes.end(), type.toStdString()) !=
           systemTypes.end();
}
#endif

bool rootCovers(const std::string& root, const std::string& path) {
#ifdef _WIN32
    return path.size() >= root.size() && equalsNoCase(path.substr(0, root.size()), root);
#else
    if (root == "/")
        return path.starts_with("/");
    return path == root || path.starts_with(root + "/");
#endif
}

} // namespace

std::vector<std::string> mountedVolumes() {
    std::vector<std::string> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        std::string root = QFile::encodeName(volume.rootPath()).toStdString();
#ifdef _WIN32
        std::replace(root.begin(), root.end(), '/', '\\');
#else
        if (systemMount(root, volume.fileSystemType()))
            continue;
#endif
        if (std::find(volumes.begin(), volumes.end(), root) == volumes.end())
            volumes.push_back(root);
    }
#ifndef _WIN32
    if (std::find(volumes.begin(), volumes.end(), "/") == volumes.end())
        volumes.push_back("/");
#endif
    std::sort(volumes.begin(), volumes.end(), [](const std::string& a, const std::string& b) {
        if ((a == "/") != (b == "/"))
            return a == "/";
        return lessNoCase(a, b);
    });
    return volumes;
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

} // namespace pelox::platform
