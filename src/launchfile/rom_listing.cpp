#include "launchfile/rom_listing.h"

#include "launchfile/launchfile_error.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/wildcard.h"

#include <algorithm>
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

// The names of folder that listed() takes, in name order.
std::vector<std::string>
scanNames(const std::string& folder,
          const std::function<bool(const platform::FolderEntry&)>& listed) {
    std::vector<std::string> names;
    readFolder([&] {
        platform::scanFolder(folder, [&](const platform::FolderEntry& entry) {
            if (listed(entry))
                names.emplace_back(entry.name());
        });
    });
    std::sort(names.begin(), names.end(), platform::lessNoCase);
    return names;
}

} // namespace

std::vector<RomEntry> romFileListing(const std::string& folder,
                                     const std::vector<std::string>& extensions,
                                     std::string_view prefix) {
    const platform::Pattern pattern(platform::extensionPattern(extensions));
    std::vector<RomEntry> listing;
    for (const std::string& name : scanNames(folder, [&](const platform::FolderEntry& entry) {
             return beginsWithPrefix(entry.name(), prefix, false) &&
                    pattern.matches(entry.name()) && entry.isFile();
         }))
        listing.push_back(fileRomEntry(name));
    return listing;
}

std::vector<RomEntry> romFolderListing(const std::string& folder, std::string_view extension,
                                       std::string_view prefix) {
    std::vector<RomEntry> listing;
    for (const std::string& name : scanNames(folder, [&](const platform::FolderEntry& entry) {
             return beginsWithPrefix(entry.name(), prefix, true) && entry.isFolder();
         }))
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

std::vector<RomEntry> siblingFolderListing(const std::string& folder, const RomEntry& entry) {
    const std::vector<std::string> chain = platform::folderChain(folder);
    if (keepsItsName(entry) || chain.size() < 2)
        return {};
    try {
        return romFolderListing(chain[chain.size() - 2], entry.extension,
                                numberingPrefix(entry.romName));
    } catch (const LaunchFileError&) {
        return {}; // an unreadable parent leaves the folder to be numbered on its own
    }
}

} // namespace pelox::launchfile
