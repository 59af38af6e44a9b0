#pragma once

#include "textfiles/emulator_model.h"

#include <optional>
#include <string>
#include <vector>

namespace pelox::textfiles {

inline constexpr const char* ModelExtension = ".mdl";

// A mistake in a model file, at the line it is on: what is wrong and what to write instead.
struct ModelFault {
    int line = 0; // from 1
    std::string wrong;
    std::string instead;

    bool operator==(const ModelFault&) const = default;
};

struct ModelReadResult {
    std::string file; // the name the file is read under, for the fault lines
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
    // Every fault found, in line order: limits the file breaks (what did not fit was dropped),
    // reads that failed, and mistakes the reading itself passes over.
    std::vector<ModelFault> faults;
    // The Debian package its line before the first section names, when it names one.
    std::optional<std::string> debianPackage;
    // Mistakes that cost nothing but what a line was meant to say (a package line that names no
    // package is a comment): the model works as it stands.
    std::vector<ModelFault> warnings;

    // The faults as compilers say theirs: "FILE:LINE: what is wrong; what to write instead".
    std::vector<std::string> faultLines() const;
    // "FILE:LINE: warning: what is wrong; what to write instead"
    std::vector<std::string> warningLines() const;
};

// Reads a model definition file into model. Fields beyond the limits are read and dropped; counts
// never exceed what was read. Throws FileError when the file cannot be opened.
ModelReadResult readModelFile(const std::string& path, EmulatorModel& model);

// The same for a model held in memory; name is the file named in the fault lines.
ModelReadResult readModelText(std::string content, const std::string& name, EmulatorModel& model);

// Whether head, the start of a file, reads as a model file: one of its fields is a section's
// keyword. A file of another kind that shares the extension (a 3D model) has none.
bool readsAsModel(std::string head);

} // namespace pelox::textfiles
