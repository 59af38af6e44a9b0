#pragma once

#include <string>

// The folders the measurements run on, made once under the temporary folder ($TMPDIR when set)
// and kept between runs: creating a million files takes far longer than measuring them.
namespace pelox::bench {

// count files named "Game Title N" with ROM, ZIP and other extensions in mixed case, and one
// GAME.ROM: every name shares its first characters, the worst case for short names. Every
// entry is looked up once, so the kernel holds them all, as after a download or a copy.
const std::string& gameTitleFolder(int count);
inline constexpr const char* RomPattern = "*.ROM;*.ZIP";
inline constexpr const char* ShortRomName = "GAME.ROM"; // never shortened
inline constexpr const char* NamePrefix = "Game ";      // what every name begins with

// The worst folder for the launcher's lookup: count files of which seven in ten share their
// first 22 characters ("Game Title Collection N" with .rom, .ROM and .zip mixed) and the rest
// are gameTitleFolder's kind ("Game Title N", ROM, ZIP and other extensions): names that tie on
// a long head, and a second group that shares only its first 11 with them. Looked up as
// gameTitleFolder is.
const std::string& collidingFolder(int count);
inline constexpr const char* CollidingHead = "Game T"; // every ROM's short-name head
inline constexpr const char* CollidingExtension = "rom";

// A folder of count sub-folders and a few files.
const std::string& subfolderFolder(int count);

// A home folder with two emulators whose ROM folder is gameTitleFolder(count).
const std::string& homeFolder(int count);

// A home folder for GO, with a launcher that does nothing.
const std::string& goHome();

// While one lives, operator new counts: the most bytes held at once that were allocated since it
// was made (blocks older than it that it sees freed count against that).
class CountedAllocations {
public:
    CountedAllocations();
    ~CountedAllocations();
    CountedAllocations(const CountedAllocations&) = delete;
    CountedAllocations& operator=(const CountedAllocations&) = delete;
    long long peakBytes() const;
};

// How often, since the program started, a folder was opened for reading and a watch was put on
// it: every call of opendir and inotify_add_watch in this program is counted by its path.
int scansOf(const std::string& folder);
int watchesOf(const std::string& folder);

} // namespace pelox::bench
