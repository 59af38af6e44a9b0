#pragma once

#include "platform/wildcard.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Folders and their listings. Paths are the bytes the operating system uses.
namespace pelox::platform {

// folder + separator + name, without doubling the separator after a root folder.
std::string joinPath(std::string_view folder, std::string_view name);

// The text after the last separator ("" for a root folder).
std::string lastComponent(std::string_view path);

// The folder that holds path: path without its last component ("" for a bare name).
std::string folderOf(std::string_view path);

// The folders from the root down to path itself, each a full path.
std::vector<std::string> folderChain(const std::string& path);

bool isFolder(const std::string& path);
bool isFile(const std::string& path);

// The absolute form of a folder, links resolved, relative paths taken from the current folder.
// Throws PlatformError when path names no folder.
std::string canonicalFolder(const std::string& path);

std::string currentFolder();
void changeFolder(const std::string& path); // throws PlatformError

// Makes folder and every folder above it that is missing, each new one readable by the user
// alone, as XDG asks of the folders it names. Throws PlatformError saying which step failed.
void makeOwnFolders(const std::string& folder);

// One directory scan each, sorted by name without regard to case. Hidden entries (names
// starting with ".") are left out. Throw PlatformError when the folder cannot be read.
std::vector<std::string> listFiles(const std::string& folder, const Pattern& pattern);
std::vector<std::string> listSubfolders(const std::string& folder);

// The files of a folder that match a pattern and its sub-folders, from one directory scan.
struct FolderListing {
    std::vector<std::string> files;      // sorted as listFiles sorts
    std::vector<std::string> subfolders; // sorted as listSubfolders sorts
};
FolderListing listFolder(const std::string& folder, const Pattern& pattern);

// One entry met by scanFolder, valid during the call that is handed it. Its kind is looked up
// only when asked, so a caller can skip an entry by name without paying for anything.
class FolderEntry {
public:
    FolderEntry(std::string_view name, const void* native, int folder)
        : name_(name), native_(native), folder_(folder) {}

    std::string_view name() const { return name_; }
    bool isFile() const;   // links followed, as isFile
    bool isFolder() const; // links followed, as isFolder

private:
    int kind() const;

    std::string_view name_;
    const void* native_; // the system's own record of the entry
    int folder_;         // where the system needs it, the open folder
    mutable int kind_ = -1;
};

// One directory scan, hidden entries left out. Throws PlatformError when the folder cannot be
// read.
void scanFolder(const std::string& folder, const std::function<void(const FolderEntry&)>& visit);

// The real name of the entry of folder called name without regard to case, the exact name
// first; nothing when there is none.
std::optional<std::string> findNameNoCase(const std::string& folder, std::string_view name);

} // namespace pelox::platform
