/*
 * Turns a requested ROM name into a path by trying ever looser matches and stopping at the first
 * that holds. The file route and the folder route both ask for the exact name first, and only on a
 * miss pay for a single pass over the folder, which gathers the case-blind and the shortened-name
 * candidates together. No state outlives a call.
 */
#include "launchfile/rom_lookup.h"

#include "launchfile/rom_listing.h"
#include "launchfile/short_name.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/wildcard.h"

namespace pelox::launchfile {
namespace {

// What one scan of the folder tells about a name: the entry called so without regard to case
// (the exact spelling first, else the first in name order), and the entry the front end would
// have shortened to it.
struct Scan {
    std::optional<std::string> noCase;
    bool noCaseIsRom = false; // a file, or in folder mode a folder
    std::optional<std::string> byShortName;
};

Scan scanFor(const std::string& name, const std::string& folder, bool folderMode,
             const std::vector<std::string>& extensions) {
    const platform::Pattern pattern(platform::extensionPattern(extensions));
    const std::string prefix = numberingPrefix(name);
    const auto isRom = [&](const platform::FolderEntry& entry) {
        return folderMode ? entry.isFolder() : entry.isFile();
    };
    Scan scan;
    ShortNameSearch search(name, folderMode);
    try {
        platform::scanFolder(folder, [&](const platform::FolderEntry& entry) {
            const std::string_view real = entry.name();
            // An exact spelling, once held, is never replaced. An entry of the wrong kind can hold
            // this place too, and the callers then go on to their later matches.
            if (platform::equalsNoCase(real, name) && (!scan.noCase || *scan.noCase != name) &&
                (!scan.noCase || real == name || platform::lessNoCase(real, *scan.noCase))) {
                scan.noCase = std::string(real);
                scan.noCaseIsRom = isRom(entry);
            }
            // The name tests come before the kind test. For "LongFo~1.gb" the prefix is "LongF",
            // five bytes, because the sixth character of a shortened name may really be the
            // seventh.
            if (search.concerns(real) && beginsWithPrefix(real, prefix, folderMode) &&
                (folderMode || pattern.matches(real)) && isRom(entry))
                search.add(real);
        });
    } catch (const platform::PlatformError&) {
        // Drops whatever was gathered before the failure, as a number counted over part of a
        // folder could point to the wrong entry.
        return {}; // an unreadable folder has no entry to match
    }
    scan.byShortName = search.found();
    return scan;
}

std::optional<FoundRom> findFile(const std::string& name, const std::string& folder,
                                 const std::vector<std::string>& extensions) {
    // Neither this match nor the case-blind one looks at the extensions; only the shortened-name
    // match does.
    if (platform::isFile(platform::joinPath(folder, name)))
        return FoundRom{platform::joinPath(folder, name), name};
    const Scan scan = scanFor(name, folder, false, extensions);
    if (scan.noCase && scan.noCaseIsRom)
        return FoundRom{platform::joinPath(folder, *scan.noCase), *scan.noCase};
    if (scan.byShortName)
        return FoundRom{platform::joinPath(folder, *scan.byShortName), *scan.byShortName};
    return std::nullopt;
}

// At each level of strictness a sub-folder wins over the folder itself.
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
    const Scan scan = scanFor(name, folder, true, {});
    if (scan.noCase && scan.noCaseIsRom)
        return sub(*scan.noCase);
    if (!own.empty() && platform::equalsNoCase(own, name))
        return self;

    // This also finds a folder by its name without blanks, "My Game" for "MyGame".
    if (scan.byShortName)
        return sub(*scan.byShortName);
    // With folder "Long Folder Name" and name "LongFo~1.gb", the extension read is "gb", and the
    // folder matches if its number among its siblings is 1.
    if (!own.empty() && platform::folderChain(folder).size() >= 2) {
        // A shortened name carries the extension the front end used for every folder.
        const RomEntry ownEntry = folderRomEntry(own, shortNameExtension(name));
        const std::string ownName = siblingShortName(folder, ownEntry);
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
