// pelox_seed_files HOME TEMPLATE...
// Writes the settings file of each TEMPLATE (NAME.pxc.in, its folder lines @EMUDIR@ and
// @ROMDIR@) into HOME, and pelox.ini with the first one's NAME.mdl current, through the program's
// own writers, so any folder name is quoted as the program reads it. A folder no field can carry
// is written by the name it has from inside HOME, where the program starts. A ROM folder a
// template names that this machine lacks is HOME, where every new emulator opens. A settings
// file or pelox.ini that HOME holds already, in any case, is the user's and stays as it is.
#include "error/programming_error.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/small_file.h"
#include "textfiles/home_file.h"
#include "textfiles/line_writer.h"
#include "textfiles/model_file.h"
#include "textfiles/settings_file.h"

#include <iostream>
#include <string_view>
#include <vector>

namespace {

using namespace pelox;

std::string carried(const std::string& folder, const std::string& fromHome) {
    return textfiles::LineWriter::canCarry(folder) ? folder : fromHome;
}

// The settings file's third line, counted from 0: the ROM folder.
constexpr std::size_t RomFolderLine = 2;

// The template's lines, without their ends.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The settings file of templatePath in home; returns its model file's name.
std::string seedSettings(const std::string& home, const std::string& templatePath) {
    const std::string settingsName = platform::lastComponent(
        templatePath.substr(0, templatePath.size() - std::string_view(".in").size()));
    const std::string modelName = settingsName.substr(0, settingsName.size() - 4) + ".mdl";
    if (platform::findNameNoCase(home, settingsName))
        return modelName;
    textfiles::LineWriter settings(platform::joinPath(home, settingsName));
    const std::vector<std::string> lines =
        linesOf(platform::readSmallFile(templatePath, std::size_t{1} << 20));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("@EMUDIR@"))
            settings.writeField(carried(home, "."));
        else if (line.starts_with("@ROMDIR@"))
            settings.writeField(carried(platform::joinPath(home, "demo"), "demo"));
        else if (i == RomFolderLine && !platform::isFolder(line))
            settings.writeField(carried(home, ".")); // the games are not installed here: as new
        else
            settings.writeText(line);
    }
    settings.close();
    return modelName;
}

void seed(const std::string& homeArgument, const std::vector<std::string>& templatePaths) {
    const std::string home = platform::canonicalFolder(homeArgument);
    const std::string current = seedSettings(home, templatePaths.front());
    for (std::size_t i = 1; i < templatePaths.size(); ++i)
        seedSettings(home, templatePaths[i]);

    // the emulator's place in the program's own order of the home listing
    const std::vector<std::string> models =
        platform::listFiles(home, platform::Pattern(std::string("*") + textfiles::ModelExtension));
    long long index = 0;
    for (std::size_t i = 0; i < models.size(); ++i)
        if (models[i] == current)
            index = static_cast<long long>(i) + 1;
    if (platform::findNameNoCase(home, textfiles::HomeFileName))
        return;
    const bool carriesHome = textfiles::LineWriter::canCarry(textfiles::HomeDirLabel + home);
    textfiles::writeHomeFile(platform::joinPath(home, textfiles::HomeFileName),
                             carriesHome ? home : ".", textfiles::Number(index));
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments = platform::programArguments(argc, argv);
    if (arguments.size() < 2) {
        std::cerr << "usage: pelox_seed_files HOME TEMPLATE...\n";
        return 2;
    }
    try {
        seed(arguments.front(), std::vector<std::string>(arguments.begin() + 1, arguments.end()));
        return 0;
    } catch (...) {
        std::cerr << "pelox_seed_files: "
                  << pelox::reasonOfCaught("pelox_seed_files", "seeding the home") << '\n';
    }
    return 1;
}
