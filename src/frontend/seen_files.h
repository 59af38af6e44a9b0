#pragma once

#include <map>
#include <optional>
#include <string>

namespace pelox::frontend {

// The bytes this front end last read from or wrote to each of its files, so that a save can tell
// one another program changed since (a text editor, a second copy on the same home). Bytes rather
// than a size and a time: two saves within one tick of the file system's clock can differ in a
// digit alone.
class SeenFiles {
public:
    // The whole file, recorded as seen. Throws FrontEndError when it cannot be read; a
    // missing file is then recorded as missing, any other as never seen, and one too large
    // (FileLeftAlone) as left alone until it is read or written again.
    std::string read(const std::string& path);
    void wrote(const std::string& path, std::string content);
    void sawNoFile(const std::string& path);

    // Whether the file is not as last seen: other bytes, or a file where there was none. A file
    // gone since, or never seen, is no change: writing it takes nothing of another's. Throws
    // FrontEndError when the file is there but cannot be read.
    bool changedSince(const std::string& path) const;

    // Throws FileLeftAlone for a file that the last read left alone for its size.
    void checkNotLeftAlone(const std::string& path) const;

private:
    std::map<std::string, std::optional<std::string>> seen_; // nothing: there was no file
    std::map<std::string, std::string> leftAlone_;           // why, by path
};

} // namespace pelox::frontend
