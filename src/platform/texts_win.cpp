#include "platform/texts.h"

#include <windows.h>

namespace pelox::platform {

std::string temporaryFolderText() {
    // The user's own temporary folder: a folder at the root of a drive is open to every user.
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof buffer, buffer);
    std::string folder = length > 0 && length < sizeof buffer ? std::string(buffer, length) : "";
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    // c: only when the system names no temporary folder at all
    return folder.empty() ? "c:\\peloxtmp" : folder + "\\peloxtmp";
}

std::string launcherFileName() {
    return "vaskit.exe";
}

std::string driveTextOf(const std::string& folder) {
    return folder.substr(0, 2);
}

std::string installAdvice(const std::string& /*package*/) {
    return {}; // no package manager to name
}

} // namespace pelox::platform
