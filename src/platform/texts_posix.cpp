#include "platform/texts.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace pelox::platform {
namespace {

// An absolute folder named by the variable, trailing slashes dropped; empty when it names none
// or only the root (a folder there would be shared by everyone who can write at the root).
std::string folderFromVariable(const char* name, bool ownedByUser) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    std::string folder(value);
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    struct stat info {};
    // The runtime folder must be the user's own, not a link another user could have planted.
    const int found = ownedByUser ? lstat(folder.c_str(), &info) : stat(folder.c_str(), &info);
    if (folder.empty() || found != 0 || !S_ISDIR(info.st_mode) ||
        (ownedByUser && info.st_uid != geteuid()))
        return {};
    return folder;
}

} // namespace

std::string temporaryFolderText() {
    const std::string runtime = folderFromVariable("XDG_RUNTIME_DIR", true);
    if (!runtime.empty())
        return runtime + "/pelox";
    std::string system = folderFromVariable("TMPDIR", false);
    if (system.empty())
        system = "/tmp";
    // The shared temporary folder holds every user's; the number keeps ours apart.
    return system + "/peloxtmp-" + std::to_string(geteuid());
}

const UsersDataFolder UsersData{"XDG_DATA_HOME", ".local/share", "pelox",
                                "$XDG_DATA_HOME/pelox (~/.local/share/pelox)"};

std::string launcherFileName() {
    return "vaskit";
}

std::string driveTextOf(const std::string& folder) {
    return folder;
}

std::string installAdvice(const std::string& package) {
    return "install the Debian package " + package;
}

} // namespace pelox::platform
