#pragma once

// What the platform layer's own files share: the pieces each system's file takes from the shared
// files, and the pieces a shared file takes from each system's (named <service>_<system>.cpp
// below). Nothing outside src/platform/ includes it.

#include "platform/folders.h"
#include "platform/platform_error.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace pelox::platform {

// Runs step and turns what the standard library throws for a failure of the system into
// PlatformError, what the platform's callers catch.
template <typename Step>
decltype(auto) orPlatformError(const std::string& what, Step&& step) {
    try {
        return step();
    } catch (const std::bad_alloc&) { // a listing too large for memory fails as a read does
        throw PlatformError(what + ": out of memory");
    } catch (const std::filesystem::filesystem_error& error) { // the system refused: say its why
        throw PlatformError(what + ": " + error.code().message());
    }
}

// --- folders

// folders_<system>.cpp: every entry of folder but "." and "..", hidden ones included, in the
// system's order. Throws PlatformError when the folder cannot be read.
void scanEntries(const std::string& folder, const std::function<void(const FolderEntry&)>& visit);

// folders_<system>.cpp: true when folder holds an entry of exactly this name, known without a
// scan; false when only a scan can tell.
bool hasExactName(const std::string& folder, std::string_view name);

// --- random names, in names.cpp

// count letters and digits from the system's random source: a name another program cannot guess
// in advance. Throws what the source throws when there is none.
std::string randomLetters(std::size_t count);

// Whether name is prefix and then count letters or digits, as randomLetters gives them.
bool isRandomName(std::string_view name, std::string_view prefix, std::size_t count);

// --- process

// process_<system>.cpp: what separates the folders of PATH.
extern const char PathListSeparator;

class OwnOutput;
struct RunWatch;

// Once the program's outputs have ended: the watch's last words after what the program wrote on
// standard error, then this process's own outputs finished, and what each dropped told.
void finishOwnOutputs(const RunWatch& watch, OwnOutput& output, OwnOutput& error);

// --- volumes

// The listed volumes of a Linux mount table: "/", and the mounts that are no system's.
struct Mount;
struct ListedVolume;
std::vector<ListedVolume> listedFromMounts(const std::vector<Mount>& mounts);

// volumes_<system>.cpp: whether the volume whose root folder is root holds path.
bool rootCovers(const std::string& root, const std::string& path);

// --- private files

[[noreturn]] void refusePrivate(const std::string& what, const std::string& path,
                                const std::string& why);

// private_files_<system>.cpp: lets go of what PrivateFolder holds.
void closePrivateFolder(std::intptr_t native) noexcept;

// Whether name is one that makeLinkFolder makes for prefix: the prefix and six letters or
// digits. Anything else of a like name is the user's and stays.
bool isLinkFolderName(std::string_view name, std::string_view prefix);

// A fresh such name, its letters from the system's random source.
std::string linkFolderName(const std::string& prefix);

// --- safe write

// A write cut off by a crash leaves its temporary file; one this old (a slow disk and a clock off
// by a little included) is no write under way.
inline constexpr std::chrono::hours StaleAfter(1);

// What every temporary name of the file called name starts with.
std::string temporaryPrefix(const std::string& name);
bool isTemporaryName(std::string_view entry, std::string_view prefix);

[[noreturn]] void cannotWrite(const std::string& path, const std::string& why);

// A new hidden name beside target for the write of path.
std::string freshName(const std::string& path, const std::string& target);

// safe_write_<system>.cpp: what checkReplaceable refuses once the folder is known to exist.
void checkWritable(const std::string& path, const std::string& folder);

// Removes the temporaries that earlier writes of target left behind and that are older than
// StaleAfter, as far as it can: the file itself is in place already.
void clearStaleTemporaries(const std::string& target);

// safe_write_<system>.cpp: removes the entries of folder that isTemporary takes and that are
// older than olderThan, regular files only, never links. May throw what the system's listing
// throws.
void removeTemporaries(const std::string& folder,
                       const std::function<bool(std::string_view)>& isTemporary,
                       std::chrono::seconds olderThan);

// --- small file

[[noreturn]] void cannotRead(const std::string& path, const std::string& why);

// What readSmallFile refuses before it reads: a folder, anything but a regular file, a file of
// more than limit bytes.
void checkSmallFile(const std::string& path, bool folder, bool regular, unsigned long long size,
                    std::size_t limit);
void checkSize(const std::string& path, unsigned long long size, std::size_t limit);

// small_file_<system>.cpp: at most limit bytes of the regular file path; past them a whole read
// is refused, a head is cut.
std::string readRegularFile(const std::string& path, std::size_t limit, bool whole);

} // namespace pelox::platform
