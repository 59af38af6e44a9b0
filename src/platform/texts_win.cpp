#include "platform/texts.h"

#include "platform/windows_names.h"

#include <windows.h>

namespace pelox::platform {

std::string temporaryFolderText() {
    // The user's own temporary folder: a folder at the root of a drive is open to every user.
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    std::string folder = length > 0 && length <= MAX_PATH ? utf8Of({buffer, length}) : "";
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    // c: only when the system names no temporary folder at all
    return folder.empty() ? "c:\\peloxtmp" : folder + "\\peloxtmp";
}

const UsersDataFolder UsersData{"APPDATA", "", "Pelox", "%APPDATA%\\Pelox"};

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
