#pragma once

#include "vaskit/run_plan.h"

#include <string>

namespace pelox::vaskit {

// Creates the temporary folder, and the folders above it, when missing. Throws Failure.
void prepareTempFolder(const std::string& folder);

// Appends the time and text as one line to vaskit.log in folder, creating the folder when
// missing. Returns an empty text, or why the line could not be written.
std::string appendLog(const std::string& folder, const std::string& text);

// "ran PROGRAM "ARG" ... in FOLDER", the arguments quoted as an option text would quote them.
std::string describeRun(const RunPlan& plan);

} // namespace pelox::vaskit
