/*
 * Takes paths apart and puts them together as text, and turns directory scans into sorted
 * listings. The path functions find names by walking to the nearest isSeparator, and only
 * absolutePath and nearestFolder among them ask the system anything. The listings pass through
 * scanFolder, which drops hidden names and hands the rest to a visitor that copies what it keeps.
 * findNameNoCase goes to scanEntries directly, because hidden names count there.
 */
#include "platform/folders.h"

#include "platform/internal.h"
#include "platform/names.h"
#include "platform/process.h"
#include "platform/texts.h"

#include <algorithm>

namespace pelox::platform {
namespace {

// Windows takes "/" as well as its own separator; elsewhere the two are one.
bool isSeparator(char c) {
    return c == PathSeparator || c == '/';
}

bool hidden(std::string_view name) {
    return name.starts_with('.');
}

} // namespace

// An empty folder gets a separator too: "" and "a" give "/a" on POSIX.
std::string joinPath(std::string_view folder, std::string_view name) {
    std::string result(folder);
    if (result.empty() || !isSeparator(result.back()))
        result += PathSeparator;
    result += name;
    return result;
}

// A path that ends in a separator has an empty last component, which folderOf relies on to find a
// root.
std::string lastComponent(std::string_view path) {
    std::size_t cut = path.size();
    while (cut > 0 && !isSeparator(path[cut - 1]))
        --cut;
    return std::string(path.substr(cut));
}

bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && lastComponent(name) == name;
}

// "/a/b" loses "b" and then the separator left at the end, giving "/a". "/a" and "C:\a" keep
// theirs, since "/" and "C:\" would name something else without it.
std::string folderOf(std::string_view path) {
    std::string folder(path.substr(0, path.size() - lastComponent(path).size()));
    const bool root = folder.size() == 1 || (folder.size() == 3 && folder[1] == ':');
    if (!folder.empty() && !root)
        folder.pop_back();
    return folder;
}

std::string absolutePath(std::string_view path) {
    std::string whole(path);
    if (!isAbsolutePath(whole))
        whole = joinPath(currentFolder(), path);
    // the root as the system writes it: "C:\" for a drive, a share's "\\server\share" as it
    // stands, else one separator
    std::string root(1, PathSeparator);
    std::size_t at = 0;
    if (whole.size() >= 2 && whole[1] == ':') {
        root = whole.substr(0, 2) + PathSeparator;
        at = 2;
    } else if (PathSeparator != '/' && whole.size() >= 2 && isSeparator(whole[0]) &&
               isSeparator(whole[1])) {
        at = 2;
        // Steps over the server's name and then the share's; the + 1 passes the separator the last
        // round stopped at. For "\\server\share\a" at goes from 2 to 8 to 14, so the root is
        // "\\server\share\" and ".." cannot climb out of the share.
        for (int names = 0; names < 2 && at < whole.size(); ++names) {
            at = std::find_if(whole.begin() + static_cast<std::ptrdiff_t>(at) + 1, whole.end(),
                              isSeparator) -
                 whole.begin();
        }
        root = whole.substr(0, at) + PathSeparator;
    }
    std::vector<std::string_view> names;
    // The names are views into whole, so whole must stay unchanged until the result is built.
    const std::string_view rest = std::string_view(whole).substr(at);
    // Doubled and trailing separators yield empty names, which are dropped: "/a//b/../c" leaves a
    // and c, hence "/a/c". The last name ends at rest.size(), and start then moves one past it,
    // which ends the loop.
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = start;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        const std::string_view name = rest.substr(start, end - start);
        if (name == "..") {
            if (!names.empty())
                names.pop_back(); // ".." at the root stays at the root
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    // The root brings its own separator, so one is added only between names, and a path without
    // names is the root alone.
    std::string result = root;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            result += PathSeparator;
        result += names[i];
    }
    return result;
}

// Climbs from path to the root and then reverses: "/a/b" is collected as "/a/b", "/a", "/".
// Expects the form absolutePath gives, because a path that ends in a separator is taken for a root
// and stops the climb at once.
std::vector<std::string> folderChain(const std::string& path) {
    std::vector<std::string> chain;
    std::string current = path;
    while (!current.empty()) {
        chain.push_back(current);
        std::size_t cut = current.size();
        while (cut > 0 && !isSeparator(current[cut - 1]))
            --cut;
        if (cut == 0 || cut == current.size())
            break; // no separator left, or a root such as "/" or "C:\"
        std::string parent = current.substr(0, cut);
        // keep the separator only where it is the root's own ("/", "C:\")
        const bool root = cut == 1 || (cut == 3 && parent[1] == ':');
        if (!root)
            parent.pop_back();
        current = parent;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::optional<std::string> nearestFolder(const std::string& path) {
    const std::vector<std::string> chain = folderChain(path);
    for (auto folder = chain.rbegin(); folder != chain.rend(); ++folder)
        if (isFolder(*folder))
            return *folder;
    return std::nullopt;
}

// The first answer is kept in the entry, so asking isFolder and then isFile costs one look-up. The
// cache has no lock: an entry belongs to the thread that scans.
FolderEntry::Kind FolderEntry::kind() const {
    if (kind_ == Kind::Unknown)
        kind_ = lookUpKind();
    return kind_;
}

void scanFolder(const std::string& folder, const std::function<void(const FolderEntry&)>& visit) {
    // The visitor runs inside this call too, so its failures take the same way out as the scan's.
    orPlatformError("cannot read the folder " + folder, [&] {
        scanEntries(folder, [&](const FolderEntry& entry) {
            if (!hidden(entry.name()))
                visit(entry);
        });
    });
}

std::vector<std::string> listFiles(const std::string& folder, const Pattern& pattern) {
    std::vector<std::string> names;
    scanFolder(folder, [&](const FolderEntry& entry) {
        // The name is tested first, since isFile may have to ask the system about a link.
        if (pattern.matches(entry.name()) && entry.isFile())
            names.emplace_back(entry.name());
    });
    sortByName(names);
    return names;
}

std::vector<std::string> listSubfolders(const std::string& folder) {
    std::vector<std::string> names;
    scanFolder(folder, [&](const FolderEntry& entry) {
        if (entry.isFolder())
            names.emplace_back(entry.name());
    });
    sortByName(names);
    return names;
}

FolderListing listFolder(const std::string& folder, const Pattern& pattern) {
    FolderListing listing;
    scanFolder(folder, [&](const FolderEntry& entry) {
        // The pattern narrows files only, so the kind of each visible entry is needed here. The
        // name is a view that ends with the visit, hence the copies.
        if (entry.isFolder())
            listing.subfolders.emplace_back(entry.name());
        else if (entry.isFile() && pattern.matches(entry.name()))
            listing.files.emplace_back(entry.name());
    });
    sortByName(listing.files);
    sortByName(listing.subfolders);
    return listing;
}

std::optional<std::string> findNameNoCase(const std::string& folder, std::string_view name) {
    return orPlatformError("cannot read the folder " + folder, [&]() -> std::optional<std::string> {
        if (hasExactName(folder, name))
            return std::string(name);
        // a folder that tells names apart by case (Rec.pxc beside REC.pxc) holds the exact one too
        std::optional<std::string> found;
        bool exact = false;
        try {
            scanEntries(folder, [&](const FolderEntry& entry) {
                // The scan cannot be stopped from here, so once the exact name is found the
                // remaining entries are passed over.
                if (exact || !equalsNoCase(entry.name(), name))
                    return;
                exact = entry.name() == name;
                // Among other spellings the one lessNoCase puts first wins, and an exact match
                // replaces whatever was found before it.
                if (exact || !found || lessNoCase(entry.name(), *found))
                    found = std::string(entry.name());
            });
        } catch (const PlatformError&) { // an unreadable folder offers no other spelling
            return std::nullopt;
        }
        return found;
    });
}

} // namespace pelox::platform
