#include "launchfile/rom_lookup.h"

#include "launchfile/rom_listing.h"
#include "launchfile/short_name.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/wildcard.h"

#include <algorithm>

namespace pelox::launchfile {
namespace {

// The entry of listing the front end would have called romName, exact spelling first.
std::optional<std::string> byShortName(const std::vector<RomEntry>& listing,
                                       const std::string& romName) {
    const std::vector<std::string> names = shortRomNames(listing);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == romName)
            return listing[i].name;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (platform::equalsNoCase(names[i], romName))
            return listing[i].name;
    }
    return std::nullopt;
}

// What one scan of the folder tells about a name: the entry called so without regard to case
// (the exact spelling first, else the first in name order), and the entries whose names could
// have been shortened to it.
struct Scan {
    std::optional<std::string> noCase;
    bool noCaseIsRom = false; // a file, or in folder mode a folder
    std::vector<RomEntry> sharing;
};

Scan scanFor(const std::string& name, const std::string& folder, bool folderMode,
             const std::vector<std::string>& extensions, std::string_view extension) {
    const platform::Pattern pattern(platform::extensionPattern(extensions));
    const std::string prefix = numberingPrefix(name);
    const auto isRom = [&](const platform::FolderEntry& entry) {
        return folderMode ? entry.isFolder() : entry.isFile();
    };
    Scan scan;
    std::vector<std::string> sharing;
    try {
        platform::scanFolder(folder, [&](const platform::FolderEntry& entry) {
            const std::string_view real = entry.name();
            if (platform::equalsNoCase(real, name) && (!scan.noCase || *scan.noCase != name) &&
                (!scan.noCase || real == name || platform::lessNoCase(real, *scan.noCase))) {
                scan.noCase = std::string(real);
                scan.noCaseIsRom = isRom(entry);
            }
            if (beginsWithPrefix(real, prefix, folderMode) &&
                (folderMode || pattern.matches(real)) && isRom(entry))
                sharing.emplace_back(real);
        });
    } catch (const platform::PlatformError&) {
        return {}; // an unreadable folder has no entry to match
    }
    std::sort(sharing.begin(), sharing.end(), platform::lessNoCase);
    for (const std::string& real : sharing)
        scan.sharing.push_back(folderMode ? folderRomEntry(real, extension) : fileRomEntry(real));
    return scan;
}

std::optional<FoundRom> findFile(const std::string& name, const std::string& folder,
                                 const std::vector<std::string>& extensions) {
    if (platform::isFile(platform::joinPath(folder, name)))
        return FoundRom{platform::joinPath(folder, name), name};
    const Scan scan = scanFor(name, folder, false, extensions, {});
    if (scan.noCase && scan.noCaseIsRom)
        return FoundRom{platform::joinPath(folder, *scan.noCase), *scan.noCase};
    if (const auto real = byShortName(scan.sharing, name))
        return FoundRom{platform::joinPath(folder, *real), *real};
    return std::nullopt;
}

std::optional<FoundRom> findFolder(const std::string& name, const std::string& folder) {
    const std::string own = platform::lastComponent(folder);
    const FoundRom self{folder, own};
    const auto sub = [&](const std::string& real) {
        return FoundRom{platform::joinPath(folder, real), real};
    };

    if (platform::isFolder(platform::joinPath(folder, name)))
        return sub(name);
    if (own == name)
        return self;
    // A shortened name carries the extension the front end used for every folder.
    const std::string extension = shortNameExtension(name);
    const Scan scan = scanFor(name, folder, true, {}, extension);
    if (scan.noCase && scan.noCaseIsRom)
        return sub(*scan.noCase);
    if (!own.empty() && platform::equalsNoCase(own, name))
        return self;

    if (const auto real = byShortName(scan.sharing, name))
        return sub(*real);
    if (!own.empty() && platform::folderChain(folder).size() >= 2) {
        const RomEntry ownEntry = folderRomEntry(own, extension);
        const std::string ownName = shortRomName(ownEntry, siblingFolderListing(folder, ownEntry));
        if (ownName == name || platform::equalsNoCase(ownName, name))
            return self;
    }
    return std::nullopt;
}

} // namespace

std::optional<FoundRom> lookUpRom(const std::string& romName, const std::string& romFolder,
                                  bool folderMode, const std::vector<std::string>& extensions) {
    return folderMode ? findFolder(romName, romFolder) : findFile(romName, romFolder, extensions);
}

} // namespace pelox::launchfile
