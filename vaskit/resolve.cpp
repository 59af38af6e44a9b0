#include "vaskit/resolve.h"

#include "launch/short_name.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/process.h"
#include "vaskit/failure.h"

#include <functional>
#include <optional>

namespace pelox::vaskit {
namespace {

using launch::RomEntry;

bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && platform::lastComponent(name) == name;
}

// The entry of listing the front end would have called romName, exact spelling first.
std::optional<std::string> byShortName(const std::vector<RomEntry>& listing,
                                       const std::string& romName) {
    const std::vector<std::string> names = launch::ShortRomNames(listing);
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

std::vector<RomEntry> listingOr(const std::function<std::vector<RomEntry>()>& list) {
    try {
        return list();
    } catch (const platform::PlatformError&) {
        return {}; // an unreadable folder has no entry to match
    }
}

FoundRom findFile(const CommandFile& file, const std::string& folder) {
    const std::string& name = file.romName;
    if (platform::isFile(platform::joinPath(folder, name)))
        return {platform::joinPath(folder, name), name};
    if (const auto real = platform::findNameNoCase(folder, name);
        real && platform::isFile(platform::joinPath(folder, *real)))
        return {platform::joinPath(folder, *real), *real};
    const auto listing = listingOr([&] { return launch::RomFileListing(folder, file.extensions); });
    if (const auto real = byShortName(listing, name))
        return {platform::joinPath(folder, *real), *real};
    throw Failure("no ROM file " + name + " in " + folder);
}

FoundRom findFolder(const CommandFile& file, const std::string& folder) {
    const std::string& name = file.romName;
    const std::string own = platform::lastComponent(folder);
    const FoundRom self{folder, own};
    const auto sub = [&](const std::string& real) {
        return FoundRom{platform::joinPath(folder, real), real};
    };

    if (platform::isFolder(platform::joinPath(folder, name)))
        return sub(name);
    if (own == name)
        return self;
    if (const auto real = platform::findNameNoCase(folder, name);
        real && platform::isFolder(platform::joinPath(folder, *real)))
        return sub(*real);
    if (!own.empty() && platform::equalsNoCase(own, name))
        return self;

    // A shortened name carries the extension the front end used for every folder.
    const std::string extension = launch::ShortNameExtension(name);
    const auto listing = listingOr([&] { return launch::RomFolderListing(folder, extension); });
    if (const auto real = byShortName(listing, name))
        return sub(*real);
    const std::vector<std::string> chain = platform::folderChain(folder);
    if (!own.empty() && chain.size() >= 2) {
        const auto siblings =
            listingOr([&] { return launch::RomFolderListing(chain[chain.size() - 2], extension); });
        const std::string ownName =
            launch::ShortRomName(launch::FolderRomEntry(own, extension), siblings);
        if (ownName == name || platform::equalsNoCase(ownName, name))
            return self;
    }
    throw Failure("no ROM folder " + name + " in " + folder + " and " + folder +
                  " is not it either");
}

} // namespace

std::string findEmulator(const std::string& command, const std::string& emuFolder) {
    std::string refused;
    if (platform::isFolder(emuFolder)) {
        if (const auto real = platform::findNameNoCase(emuFolder, command)) {
            const std::string path = platform::joinPath(emuFolder, *real);
            if (platform::isExecutableFile(path))
                return path;
            refused = " (" + path + " is not an executable program)";
        }
    }
    std::string found = platform::findOnPath(platform::toLower(command));
    if (found.empty())
        found = platform::findOnPath(command);
    if (found.empty())
        throw Failure("no emulator program " + command + " in the emulator folder " + emuFolder +
                      refused + " nor on PATH");
    return found;
}

FoundRom findRom(const CommandFile& file, const std::string& romFolder) {
    if (!plainName(file.romName))
        throw Failure("the ROM name " + file.romName + " is no plain name");
    if (!platform::isFolder(romFolder))
        throw Failure("the ROM folder " + romFolder + " does not exist");
    return file.folderMode() ? findFolder(file, romFolder) : findFile(file, romFolder);
}

} // namespace pelox::vaskit
