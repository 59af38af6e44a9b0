#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The launcher's temporary folder and its log belong to the user who runs it: nobody else may
// plant a link, a FIFO or a file there for it to follow.
namespace pelox::platform {

// A folder of the user's alone, opened once and checked through what was opened. The log, the
// run folders and their links are made relative to it, so a folder swapped for a link after the
// check is never written through. Throws PlatformError saying why.
class PrivateFolder {
public:
    // Creates folder with the folders above it when missing, the folder itself readable by its
    // owner alone. An existing folder is used only when it is a real folder (not a link) of the
    // user's that no group or other can write. Every folder above it must belong to the user or
    // the administrator and be writable by no one else unless its sticky bit is set: the path
    // given to others (the emulator) could be swapped there.
    explicit PrivateFolder(const std::string& folder);
    ~PrivateFolder();
    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // The folder as it was given, for those who reach it by path.
    const std::string& path() const { return path_; }

    // Appends line and a line end to the file name in the folder, created readable by its owner
    // alone. Never follows a link and never blocks; a file that is not a regular file of the
    // user's is refused. Past rotateAt bytes the file is first moved to name + ".1".
    void appendLine(const std::string& name, std::string_view line, std::size_t rotateAt) const;

    // Makes a new folder in this one, named prefix and six random letters or digits, readable
    // by its owner alone, holding one entry linkName that stands for target (a link where the
    // platform has them, else a copy). Folders of the same prefix older than maxAgeSeconds are
    // removed first. Returns the new folder's path.
    std::string makeLinkFolder(const std::string& prefix, const std::string& linkName,
                               const std::string& target, long maxAgeSeconds) const;

    // Removes a folder that makeLinkFolder returned, once what it stood for is done with: the
    // stand-in alone, then the folder, whatever its age. A folder holding anything more stays,
    // and so does one that cannot be removed (the age rule takes it later).
    void removeLinkFolder(const std::string& folder) const;

private:
    std::string path_;
    // the descriptor, or the handle on Windows; -1 (INVALID_HANDLE_VALUE there too) when none
    std::intptr_t native_ = -1;
};

} // namespace pelox::platform
