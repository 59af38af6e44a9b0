#include "vaskit/resolve.h"

#include "launchfile/rom_lookup.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/process.h"
#include "vaskit/failure.h"

#include <array>
#include <string_view>

namespace pelox::vaskit {
namespace {

#ifdef _WIN32
constexpr std::array<std::string_view, 0> PackagedFolders{};
#else
constexpr std::array<std::string_view, 2> PackagedFolders{"/usr/games", "/usr/local/games"};
#endif

} // namespace

std::string findEmulator(const std::string& command, const std::string& emuFolder) {
    // a command names a program; where it lives is the emulator folder's or PATH's to say
    if (!platform::isPlainName(command))
        throw Failure("the emulator command " + command +
                      " is no plain program name: it must not name a folder");
    std::string refused;
    if (platform::isFolder(emuFolder)) {
        if (const auto real = platform::findNameNoCase(emuFolder, command)) {
            const std::string path = platform::joinPath(emuFolder, *real);
            if (platform::isExecutableFile(path))
                return path;
            refused = " (" + path + " is not an executable program)";
        }
    }
    for (const std::string& name : {platform::toLower(command), command}) {
        if (std::string found = platform::findOnPath(name); !found.empty())
            return found;
    }
    // Packaged emulators live here, which not every user's PATH holds (root's does not).
    for (const std::string_view folder : PackagedFolders) {
        for (const std::string& name : {platform::toLower(command), command}) {
            const std::string path = platform::joinPath(folder, name);
            if (platform::isExecutableFile(path))
                return path;
        }
    }
    std::string where = " nor on PATH";
    for (const std::string_view folder : PackagedFolders)
        where += std::string(" nor in ") += folder;
    // named as the model writes it, which pelox.cmd keeps in capitals only
    throw Failure("no emulator program " + platform::toLower(command) + " in the emulator folder " +
                  emuFolder + refused + where);
}

FoundRom findRom(const CommandFile& file, const std::string& romFolder) {
    if (!platform::isPlainName(file.romName))
        throw Failure("the ROM name " + file.romName + " is no plain name");
    if (!platform::isFolder(romFolder))
        throw Failure("the ROM folder " + romFolder + " does not exist");
    if (auto found =
            launchfile::lookUpRom(file.romName, romFolder, file.folderMode(), file.extensions))
        return std::move(*found);
    throw Failure(file.folderMode() ? "no ROM folder " + file.romName + " in " + romFolder +
                                          " and " + romFolder + " is not it either"
                                    : "no ROM file " + file.romName + " in " + romFolder);
}

} // namespace pelox::vaskit
