#include "platform/volumes.h"

#include "platform/internal.h"
#include "platform/names.h"
#include "platform/windows_names.h"

#include <iterator>
#include <string_view>
#include <windows.h>

namespace pelox::platform {

std::vector<std::string> volumeRoots() {
    std::vector<std::string> roots;
    wchar_t buffer[512] = {};
    const DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(std::size(buffer) - 1), buffer);
    // An empty card reader or disc drive must not ask the user to insert a disk.
    DWORD previousMode = 0;
    const bool quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode);
    for (const wchar_t* root = buffer; length > 0 && length < std::size(buffer) && *root;
         root += std::char_traits<wchar_t>::length(root) + 1) {
        const UINT type = GetDriveTypeW(root);
        if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN)
            continue;
        if (GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0))
            roots.push_back(utf8Of(root));
    }
    if (quiet)
        SetThreadErrorMode(previousMode, nullptr);
    return roots;
}

bool rootCovers(const std::string& root, const std::string& path) {
    // a bare drive ("C:") is what driveTextOf gives: the root without its backslash
    if (root.ends_with('\\') && path.size() + 1 == root.size())
        return equalsNoCase(path, std::string_view(root).substr(0, path.size()));
    return path.size() >= root.size() && equalsNoCase(path.substr(0, root.size()), root);
}

// Windows signals new drives to a window only; the letters in use are cheap to ask for and
// change whenever a drive comes or goes.
VolumeChanges::VolumeChanges() : lastSeen_(GetLogicalDrives()) {}

VolumeChanges::~VolumeChanges() = default;

bool VolumeChanges::changed() {
    const unsigned long now = GetLogicalDrives();
    const bool changed = now != lastSeen_;
    lastSeen_ = now;
    return changed;
}

} // namespace pelox::platform
