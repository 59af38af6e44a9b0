#include "platform/texts.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelox::platform {
namespace {

#ifndef _WIN32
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
#endif

} // namespace

std::string temporaryFolderText() {
#ifdef _WIN32
    // The user's own temporary folder: a folder at the root of a drive is open to every user.
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof buffer, buffer);
    std::string folder = length > 0 && length < sizeof buffer ? std::string(buffer, length) : "";
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    // c: only when the system names no temporary folder at all
    return folder.empty() ? "c:\\peloxtmp" : folder + "\\peloxtmp";
#else
    const std::string runtime = folderFromVariable("XDG_RUNTIME_DIR", true);
    if (!runtime.empty())
        return runtime + "/pelox";
    std::string system = folderFromVariable("TMPDIR", false);
    if (system.empty())
        system = "/tmp";
    // The shared temporary folder holds every user's; the number keeps ours apart.
    return system + "/peloxtmp-" + std::to_string(geteuid());
#endif
}

std::string launcherFileName() {
#ifdef _WIN32
    return "vaskit.exe";
#else
    return "vaskit";
#endif
}

std::string driveTextOf(const std::string& folder) {
#ifdef _WIN32
    return folder.substr(0, 2);
#else
    return folder;
#endif
}

} // namespace pelox::platform
