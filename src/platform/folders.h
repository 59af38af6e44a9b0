#pragma once

#include "platform/wildcard.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Folders and their listings. Paths are the bytes the operating system uses.
namespace pelox::platform {

// The standard library's path of a name, for the streams that open one: the bytes as they are
// on POSIX, UTF-8 made UTF-16 on Windows (in the \\?\ form where it is long), never through the
// ANSI code page.
std::filesystem::path fileSystemPath(const std::string& name);

// folder + separator + name, without doubling the separator after a root folder.
std::string joinPath(std::string_view folder, std::string_view name);

// The text after the last separator ("" for a root folder).
std::string lastComponent(std::string_view path);

// A name that names no folder: not empty, not "." or "..", no separator in it.
bool isPlainName(std::string_view name);

// The folder that holds path: path without its last component ("" for a bare name).
std::string folderOf(std::string_view path);

// The folders from the root down to path itself, each a full path.
std::vector<std::string> folderChain(const std::string& path);

bool isFolder(const std::string& path);
bool isFile(const std::string& path);

// The nearest folder of path's chain, path itself first, that is still there; nothing when none
// is (a drive gone whole).
std::optional<std::string> nearestFolder(const std::string& path);

// The absolute form of a folder, links resolved, relative paths taken from the current folder.
// Throws PlatformError when path names no folder. For the checks that need the real folder
// (the same folder reached by two paths); what is shown or stored keeps absolutePath's form.
std::string canonicalFolder(const std::string& path);

// The absolute form of path from its text alone: a relative path taken from the current folder,
// "." and ".." folded, one separator between names, none at the end. Links stay as written, as
// the user reached them, and nothing but the current folder is asked of the system, so it never
// waits on a share. Throws PlatformError only when the current folder cannot be read.
std::string absolutePath(std::string_view path);

// The current folder as it was entered: through a link, the link's path (the folder that
// changeFolder entered last, else the shell's $PWD, while it still names the current folder).
std::string currentFolder();
// Enters absolutePath(path). Throws PlatformError.
void changeFolder(const std::string& path);

// Makes folder and every folder above it that is missing, each new one readable by the user
// alone, as XDG asks of the folders it names. Throws PlatformError saying which step failed.
void makeOwnFolders(const std::string& folder);

// One directory scan each, sorted by name without regard to case. Hidden entries (names
// starting with ".") are left out. Throw PlatformError when the folder cannot be read or its
// listing cannot be held in memory.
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
    // What the system's scan knows of the entry; defined beside that scan, made by it alone.
    struct Native;

    FolderEntry(std::string_view name, const Native& native) : name_(name), native_(&native) {}

    std::string_view name() const { return name_; }
    bool isFile() const { return kind() == Kind::File; }     // links followed, as isFile
    bool isFolder() const { return kind() == Kind::Folder; } // links followed, as isFolder

private:
    enum class Kind { Unknown, File, Folder, Other };

    Kind kind() const;
    Kind lookUpKind() const; // the system's answer, in folders_<system>.cpp

    std::string_view name_;
    const Native* native_;
    mutable Kind kind_ = Kind::Unknown;
};

// One directory scan, hidden entries left out. Throws PlatformError when the folder cannot be
// read or memory runs out on the way, the visit's own included.
void scanFolder(const std::string& folder, const std::function<void(const FolderEntry&)>& visit);

// The real name of the entry of folder called name without regard to case, the exact name
// first, hidden entries included; nothing when there is none or the folder cannot be read.
std::optional<std::string> findNameNoCase(const std::string& folder, std::string_view name);

} // namespace pelox::platform
