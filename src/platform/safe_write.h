#pragma once

#include <functional>
#include <string>
#include <string_view>

// Every file is written whole to a temporary file beside it and then put in its place, so a write
// that fails at any point leaves the old file as it was.
namespace pelox::platform {

// Throws PlatformError when path cannot be written: its folder is missing or read-only, or the
// file itself is marked read-only (for every user, the administrator too).
void checkReplaceable(const std::string& path);

// Puts content in place of the file at path (creating it when missing). Throws PlatformError and
// leaves the old file untouched when any step fails. Once it is in place, the temporary files
// that earlier writes of the same file left behind when cut off (a crash, a power cut) and that
// are more than an hour old are removed.
void replaceFile(const std::string& path, std::string_view content);

// Removes the temporary files in folder that writes of its files left behind when cut off (a
// kill, a crash), for the targets whose names isTarget takes, however new they are: for the one
// writer of those files, who knows that none of its writes is under way. As far as it can.
void removeLeftTemporaries(const std::string& folder,
                           const std::function<bool(std::string_view)>& isTarget);

} // namespace pelox::platform
