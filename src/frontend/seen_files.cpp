/*
 * Keeps the last known content of each path and compares the file's present bytes with it. An
 * entry without content means the file was missing, while no entry means nothing is known, and
 * changedSince answers differently for the two.
 */
#include "frontend/seen_files.h"

#include "frontend/front_end_error.h"
#include "platform/folders.h"
#include "textfiles/field_reader.h"

namespace pelox::frontend {

std::string SeenFiles::read(const std::string& path) {
    std::string content;
    leftAlone_.erase(path);
    try {
        asFrontEndError([&] {
            // Dropped before the read, so that a failed read leaves no old bytes to compare with.
            seen_.erase(path);
            if (!platform::isFile(path))
                sawNoFile(path); // as much a sight as any bytes: one that appears later is new
            content = textfiles::readTextFile(path);
            seen_[path] = content;
        });
    } catch (const FileLeftAlone& error) {
        leftAlone_[path] = error.what();
        throw;
    }
    return content;
}

void SeenFiles::wrote(const std::string& path, std::string content) {
    leftAlone_.erase(path);
    seen_[path] = std::move(content);
}

void SeenFiles::checkNotLeftAlone(const std::string& path) const {
    if (const auto found = leftAlone_.find(path); found != leftAlone_.end())
        throw FileLeftAlone(found->second);
}

void SeenFiles::sawNoFile(const std::string& path) {
    seen_[path].reset();
}

bool SeenFiles::changedSince(const std::string& path) const {
    const auto seen = seen_.find(path);
    if (seen == seen_.end())
        return false;
    std::optional<std::string> now;
    asFrontEndError([&] {
        if (platform::isFile(path))
            now = textfiles::readTextFile(path);
    });
    // A file now missing gives false; one found where none was seen differs from the empty
    // optional and gives true.
    return now && now != seen->second;
}

} // namespace pelox::frontend
