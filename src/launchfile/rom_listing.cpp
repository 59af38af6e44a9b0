#include "launchfile/rom_listing.h"

#include "launchfile/launchfile_error.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/wildcard.h"

#include <functional>

namespace pelox::launchfile {
namespace {

// What read() returns, a folder the system cannot read turned into our own error.
template <class Read>
auto readFolder(const Read& read) -> decltype(read()) {
    try {
        return read();
    } catch (const platform::PlatformError& error) {
        throw LaunchFileError(error.what()); // the reason as it stands, in our own type
    }
}

// Hands take() the name of each entry of folder whose ROM name begins with prefix: a file the
// extensions take, or in folder mode (no extensions) a sub-folder; of those only the ones that
// concerns() the taker, a test it makes cheaper than the rest. Names are tested before anything
// is copied, so a large folder costs one scan.
template <class Take>
void scanBeginning(const std::string& folder, const std::vector<std::string>* extensions,
                   std::string_view prefix, const Take& take,
                   const std::function<bool(std::string_view)>& concerns = {}) {
    const platform::Pattern pattern(extensions ? platform::extensionPattern(*extensions) : "");
    readFolder([&] {
        platform::scanFolder(folder, [&](const platform::FolderEntry& entry) {
            const std::string_view name = entry.name();
            if ((concerns && !concerns(name)) || !beginsWithPrefix(name, prefix, !extensions))
                return;
            if (extensions ? pattern.matches(name) && entry.isFile() : entry.isFolder())
                take(name);
        });
    });
}

std::vector<std::string> sortedBeginning(const std::string& folder,
                                         const std::vector<std::string>* extensions,
                                         std::string_view prefix) {
    std::vector<std::string> names;
    scanBeginning(folder, extensions, prefix,
                  [&](std::string_view name) { names.emplace_back(name); });
    platform::sortByName(names);
    return names;
}

} // namespace

std::vector<RomEntry> romFileListing(const std::string& folder,
                                     const std::vector<std::string>& extensions,
                                     std::string_view prefix) {
    std::vector<RomEntry> listing;
    for (const std::string& name : sortedBeginning(folder, &extensions, prefix))
        listing.push_back(fileRomEntry(name));
    return listing;
}

std::vector<RomEntry> romFolderListing(const std::string& folder, std::string_view extension,
                                       std::string_view prefix) {
    std::vector<RomEntry> listing;
    for (const std::string& name : sortedBeginning(folder, nullptr, prefix))
        listing.push_back(folderRomEntry(name, extension));
    return listing;
}

std::vector<RomEntry> romFileListing(const std::string& folder,
                                     const std::vector<std::string>& extensions) {
    const platform::Pattern pattern(platform::extensionPattern(extensions));
    std::vector<RomEntry> listing;
    for (const std::string& name : readFolder([&] { return platform::listFiles(folder, pattern); }))
        listing.push_back(fileRomEntry(name));
    return listing;
}

std::vector<RomEntry> romFolderListing(const std::string& folder, std::string_view extension) {
    std::vector<RomEntry> listing;
    for (const std::string& name : readFolder([&] { return platform::listSubfolders(folder); }))
        listing.push_back(folderRomEntry(name, extension));
    return listing;
}

std::string shortFileName(const std::string& folder, const std::vector<std::string>& extensions,
                          const RomEntry& chosen) {
    ShortNameCount count(chosen, false);
    if (!count.keepsItsName())
        scanBeginning(
            folder, &extensions, numberingPrefix(chosen.romName),
            [&](std::string_view name) { count.add(name); },
            [&](std::string_view name) { return count.concerns(name); });
    return count.name();
}

std::string siblingShortName(const std::string& folder, const RomEntry& entry) {
    ShortNameCount count(entry, true);
    const std::vector<std::string> chain = platform::folderChain(folder);
    if (count.keepsItsName() || chain.size() < 2)
        return count.name();
    try {
        scanBeginning(chain[chain.size() - 2], nullptr, numberingPrefix(entry.romName),
                      [&](std::string_view name) { count.add(name); });
    } catch (const LaunchFileError&) {
        // an unreadable parent leaves the folder to be numbered on its own
        return ShortNameCount(entry, true).name();
    }
    return count.name();
}

} // namespace pelox::launchfile
