#pragma once

#include "textfiles/emulator_model.h"

#include <optional>
#include <string>
#include <vector>

namespace pelox::textfiles {

inline constexpr const char* ModelExtension = ".mdl";

struct ModelReadResult {
    // The ROM list pattern built by the "-emulator command" section ("*.ROM;*.BIN", or "*.niljun"
    // in folder mode); nothing when the file has no such section or it came before any extension.
    std::optional<std::string> romPattern;
    // False when a read failed (the file ended inside a section, or a count was no number): the
    // model then holds only what was read, and a settings file must not be written from it.
    bool readInFull = true;
    // False when the option list was cut short (the file ended before its end, or a count in it
    // was no number): the options read are good, those after them are unknown. A settings file
    // can then be written for the options read, keeping its lines for the others.
    bool optionsReadInFull = true;
    std::vector<std::string> warnings; // limits the file breaks; what did not fit was dropped
    std::vector<std::string> failures; // steps that failed and were skipped
};

// Reads a model definition file into model. Fields beyond the limits are read and dropped; counts
// never exceed what was read. Throws FileError when the file cannot be opened.
ModelReadResult readModelFile(const std::string& path, EmulatorModel& model);

// The same for a model held in memory; name is used in the messages.
ModelReadResult readModelText(std::string content, const std::string& name, EmulatorModel& model);

} // namespace pelox::textfiles
