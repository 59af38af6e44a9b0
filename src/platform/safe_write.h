#pragma once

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

} // namespace pelox::platform
