/*
 * Finds the file or folder on disk that a ROM name stands for, trying the name as spelled first,
 * then without regard to case, then as a shortened name. lookUpRom picks the file or the folder
 * search, and both turn to byShortName only when the plainer tests fail, since it needs a listing
 * of the whole folder. Nothing is kept between calls, and a name that fits no entry gives nullopt.
 */
#include "launch/rom_lookup.h"

#include "launch/short_name.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/platform_error.h"

#include <functional>

namespace pelox::launch {
namespace {

// The entry of listing the front end would have called romName, exact spelling first.
std::optional<std::string> byShortName(const std::vector<RomEntry>& listing,
                                       const std::string& romName) {
    // The names run parallel to listing: names[i] is the short name of listing[i].
    const std::vector<std::string> names = shortRomNames(listing);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == romName)
            return listing[i].name;
    }
    // A second pass, so that an exact match late in the listing still beats an earlier one that
    // differs in case.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (platform::equalsNoCase(names[i], romName))
            return listing[i].name;
    }
    return std::nullopt;
}

// Takes the listing as a call and not as a result, so that a PlatformError is thrown inside this
// try.
std::vector<RomEntry> listingOr(const std::function<std::vector<RomEntry>()>& list) {
    try {
        return list();
    } catch (const platform::PlatformError&) {
        return {}; // an unreadable folder has no entry to match
    }
}

std::optional<FoundRom> findFile(const std::string& name, const std::string& folder,
                                 const std::vector<std::string>& extensions) {
    if (platform::isFile(platform::joinPath(folder, name)))
        return FoundRom{platform::joinPath(folder, name), name};
    // The entry must also be a file: a folder of that name falls through to the short names.
    if (const auto real = platform::findNameNoCase(folder, name);
        real && platform::isFile(platform::joinPath(folder, *real)))
        return FoundRom{platform::joinPath(folder, *real), *real};
    const auto listing = listingOr([&] { return romFileListing(folder, extensions); });
    if (const auto real = byShortName(listing, name))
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
    // Tested after the sub-folder, so a folder "Doom" that holds a folder "Doom" gives the inner
    // one.
    if (own == name)
        return self;
    if (const auto real = platform::findNameNoCase(folder, name);
        real && platform::isFolder(platform::joinPath(folder, *real)))
        return sub(*real);
    if (!own.empty() && platform::equalsNoCase(own, name))
        return self;

    // A shortened name carries the extension the front end used for every folder.
    const std::string extension = shortNameExtension(name);
    const auto listing = listingOr([&] { return romFolderListing(folder, extension); });
    if (const auto real = byShortName(listing, name))
        return sub(*real);
    // The last element of chain is folder and the one before it the folder above, so fewer than
    // two means there are no siblings to number it among.
    const std::vector<std::string> chain = platform::folderChain(folder);
    if (!own.empty() && chain.size() >= 2) {
        const auto siblings =
            listingOr([&] { return romFolderListing(chain[chain.size() - 2], extension); });
        const std::string ownName = shortRomName(folderRomEntry(own, extension), siblings);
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

} // namespace pelox::launch
