#include "platform/volumes.h"

#include "platform/internal.h"
#include "platform/names.h"
#include "platform/windows_names.h"

#include <iterator>
#include <string_view>
#include <windows.h>

namespace pelox::platform {
namespace {

// What ask gives with the system's own error boxes off: an empty card reader or disc drive must
// not ask the user to insert a disk.
template <class Ask>
auto quietly(const Ask& ask) {
    DWORD previousMode = 0;
    const bool quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode);
    auto answer = ask();
    if (quiet)
        SetThreadErrorMode(previousMode, nullptr);
    return answer;
}

} // namespace

// Every drive is looked at again after a change of letters: a reader's letter stays while its
// card comes and goes.
std::vector<ListedVolume> listedVolumes() {
    return orPlatformError("cannot list the volumes", [] {
        return quietly([] {
            std::vector<ListedVolume> listed;
            wchar_t buffer[512] = {};
            const DWORD length =
                GetLogicalDriveStringsW(static_cast<DWORD>(std::size(buffer) - 1), buffer);
            for (const wchar_t* root = buffer; length > 0 && length < std::size(buffer) && *root;
                 root += std::char_traits<wchar_t>::length(root) + 1) {
                const UINT type = GetDriveTypeW(root);
                if (type != DRIVE_NO_ROOT_DIR && type != DRIVE_UNKNOWN)
                    listed.push_back({utf8Of(root), utf8Of(root), ListedVolume::Look::Changes});
            }
            return listed;
        });
    });
}

bool volumeAnswers(const std::string& root) {
    return quietly([&] {
        return GetVolumeInformationW(wideOf(root).c_str(), nullptr, 0, nullptr, nullptr, nullptr,
                                     nullptr, 0) != 0;
    });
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

std::vector<ListedVolume> VolumeChanges::listed() {
    return listedVolumes();
}

} // namespace pelox::platform
