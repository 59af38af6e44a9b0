#include "platform/volumes.h"

#include "platform/internal.h"
#include "platform/names.h"

#include <algorithm>

namespace pelox::platform {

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

} // namespace pelox::platform
