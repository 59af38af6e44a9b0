#pragma once

#include "platform/wildcard.h"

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

// One directory scan each, sorted by name without regard to case. Hidden entries (names
// starting with ".") are left out. Throw PlatformError when the folder cannot be read.
std::vector<std::string> listFiles(const std::string& folder, const Pattern& pattern);
std::vector<std::string> listSubfolders(const std::string& folder);

// The real name of the entry of folder called name without regard to case, the exact name
// first; nothing when there is none.
std::optional<std::string> findNameNoCase(const std::string& folder, std::string_view name);

} // namespace pelox::platform
