#include "vaskit/resolve.h"

#include "launchfile/rom_lookup.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/process.h"
#include "platform/texts.h"
#include "vaskit/emulator_package.h"
#include "vaskit/failure.h"

#include <vector>

namespace pelox::vaskit {
namespace {

std::vector<std::string> lowered(const std::vector<std::string>& names) {
    std::vector<std::string> lower;
    for (const std::string& name : names)
        lower.push_back(platform::toLower(name));
    return lower;
}

// What a failure says was looked for: the command, and the names it was looked for by where
// they differ from it.
std::string lookedFor(const std::string& command, const std::vector<std::string>& names) {
    if (names.size() == 1 && names[0] == command)
        return command;
    if (names.empty())
        return command + " (PATHEXT names none of .COM, .EXE, .BAT and .CMD, the extensions a "
                         "program starts from)";
    std::string as = command + " (as ";
    // Three names read "x (as a, b or c)": the last is joined by "or", the ones between by commas.
    for (std::size_t i = 0; i < names.size(); ++i)
        as += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return as + ")";
}

} // namespace

std::string findEmulator(const std::string& command, const std::string& emuFolder,
                         const std::string& homeFolder) {
    // a command names a program; where it lives is the emulator folder's or PATH's to say
    if (!platform::isPlainName(command))
        throw Failure("the emulator command " + command +
                      " is no plain program name: it must not name a folder");
    const std::vector<std::string> names = platform::programNames(command);
    std::string refused;
    if (platform::isFolder(emuFolder)) {
        for (const std::string& name : names) {
            const auto real = platform::findNameNoCase(emuFolder, name);
            if (!real)
                continue;
            const std::string path = platform::joinPath(emuFolder, *real);
            if (platform::isExecutableFile(path))
                return path;
            if (refused.empty())
                refused = " (" + path + " is not an executable program)";
        }
    }
    const std::vector<std::string> spellings[] = {lowered(names), names};
    for (const std::vector<std::string>& spelled : spellings) {
        if (std::string found = platform::findOnPath(spelled); !found.empty())
            return found;
    }
    const std::vector<std::string> packaged = platform::packagedProgramFolders();
    for (const std::string& folder : packaged) {
        for (const std::vector<std::string>& spelled : spellings) {
            for (const std::string& name : spelled) {
                const std::string path = platform::joinPath(folder, name);
                if (platform::isExecutableFile(path))
                    return path;
            }
        }
    }
    std::string where = " nor on PATH";
    for (const std::string& folder : packaged)
        where += " nor in " + folder;
    std::string advice;
    if (const std::optional<std::string> package = packageOfCommand(command, homeFolder))
        advice = platform::installAdvice(*package);
    // named as the model writes it, which pelox.cmd keeps in capitals only
    throw Failure("no emulator program " + lookedFor(platform::toLower(command), lowered(names)) +
                  " in the emulator folder " + emuFolder + refused + where +
                  (advice.empty() ? "" : "; " + advice));
}

FoundRom findRom(const CommandFile& file, const std::string& romFolder) {
    if (!platform::isPlainName(file.romName))
        throw Failure("the ROM name " + file.romName + " is no plain name");
    if (!platform::isFolder(romFolder))
        throw Failure("the ROM folder " + romFolder + " does not exist");
    if (auto found =
            launchfile::lookUpRom(file.romName, romFolder, file.folderMode(), file.extensions))
        return std::move(*found);
    // In folder mode romFolder itself may be the ROM, so the message rules out both.
    throw Failure(file.folderMode() ? "no ROM folder " + file.romName + " in " + romFolder +
                                          " and " + romFolder + " is not it either"
                                    : "no ROM file " + file.romName + " in " + romFolder);
}

} // namespace pelox::vaskit
