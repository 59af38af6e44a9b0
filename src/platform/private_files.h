#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The launcher's temporary folder and its log belong to the user who runs it: nobody else may
// plant a link, a FIFO or a file there for it to follow.
namespace pelox::platform {

// Creates folder with the folders above it when missing, the folder itself readable by its owner
// alone. An existing folder is used only when it is a real folder (not a link) of the user's that
// no group or other can write. Throws PlatformError saying why not.
void ensurePrivateFolder(const std::string& folder);

// Appends line and a line end to the file at path, created readable by its owner alone. Never
// follows a link and never blocks; a file that is not a regular file of the user's is refused.
// Past rotateAt bytes the file is first moved to path + ".1". Throws PlatformError.
void appendPrivateLine(const std::string& path, std::string_view line, std::size_t rotateAt);

// Makes a new folder in parent, named prefix and a random part, readable by its owner alone,
// holding one entry linkName that stands for target (a link where the platform has them, else
// a copy). Folders of the same prefix older than maxAgeSeconds are removed first. Returns the
// new folder. Throws PlatformError.
std::string makeLinkFolder(const std::string& parent, const std::string& prefix,
                           const std::string& linkName, const std::string& target,
                           long maxAgeSeconds);

} // namespace pelox::platform
