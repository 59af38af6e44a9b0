#pragma once

#include "textfiles/emulator_model.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pelox::textfiles {

inline constexpr const char* SettingsExtension = ".pxc";

// What an emulator's settings file holds. The layout follows the model: a list option has a
// second line for its chosen item, so the file can only be read with the model that wrote it.
struct EmulatorSettings {
    std::string EmuDir;
    std::string RomDir;
    std::array<int, EmulatorModel::OptionTableSize + 1> OptionTick{};   // 0 clear, 1 ticked
    std::array<int, EmulatorModel::OptionTableSize + 1> OptionChoice{}; // counted from 1
};

// The model file name without its last four characters, and ".pxc". Throws FileError for a
// name shorter than four characters.
std::string settingsNameFor(const std::string& modelFileName);

struct SettingsWriteResult {
    // Folders no field can carry, as they were given; each was written as the one in stored, or
    // as an empty line when that cannot be carried either.
    std::vector<std::string> notStored;
    std::string EmuDir; // the folders as written
    std::string RomDir;
    std::string content; // the bytes written
};

// Writes the settings file at path for the model file modelFileName. ticks and choices are read
// for options 1 to the model's option count (choices only for list options). A folder that cannot
// be stored costs that line alone; the rest of the file is written as usual.
// keptLines follow the options as they stand.
SettingsWriteResult writeSettingsFile(const std::string& path, const std::string& modelFileName,
                                      const EmulatorSettings& settings, const EmulatorModel& model,
                                      const EmulatorSettings& stored = {},
                                      std::string_view keptLines = {});

// The lines of the settings file at path after those of the model's options: for a model whose
// option list was cut short, the lines of the options it could not read. Empty when the file
// holds no more. Throws FileError when the file cannot be opened.
std::string linesAfterOptions(const std::string& path, const EmulatorModel& model);

// A new emulator's settings: both folders the home folder, every option clear, every list on its
// first item.
EmulatorSettings defaultSettings(const std::string& homeFolder);

struct SettingsReadResult {
    bool readInFull = true;
    std::vector<std::string> failures;
};

// Reads the settings file into settings. A folder line that cannot be read leaves its folder as
// it was; a tick that is not a number is clear, and a choice that is not a number is no chosen
// item (choice 0), as is the choice of an option the file ends before, which is clear.
// Throws FileError when the file cannot be opened.
SettingsReadResult readSettingsFile(const std::string& path, const EmulatorModel& model,
                                    EmulatorSettings& settings);
SettingsReadResult readSettingsText(std::string content, const std::string& name,
                                    const EmulatorModel& model, EmulatorSettings& settings);

} // namespace pelox::textfiles
