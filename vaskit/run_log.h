#pragma once

#include "platform/private_files.h"
#include "vaskit/run_plan.h"

#include <string>

namespace pelox::vaskit {

// Makes the temporary folder, or checks an existing one, so it is the user's alone, and opens it
// once for the log and the run folders. Throws Failure saying why it cannot be used.
platform::PrivateFolder prepareTempFolder(const std::string& folder);

// Appends the time and text to vaskit.log in folder as one line: control bytes escaped, cut at
// a sane length. The log is moved to vaskit.log.1 once it grows past 1 MiB. Throws Failure.
void appendLog(const platform::PrivateFolder& folder, const std::string& text);

// "running PROGRAM "ARG" ... in FOLDER", the arguments quoted as an option text would quote them.
std::string describeRun(const RunPlan& plan);

} // namespace pelox::vaskit
