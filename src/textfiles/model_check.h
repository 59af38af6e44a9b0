#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pelox::textfiles {

// What pelox --check exits with.
enum class CheckStatus {
    Clean = 0,      // no faults (warnings allowed)
    Faults = 1,     // a fault in one file or more
    Unreadable = 3, // a file could not be read or is no regular file: it was not checked
};

// Reads each model file as the window does (one past MaxTextFileSize is not read) and says on
// out each fault as "FILE:LINE: what is wrong; what to write instead" and each warning as
// "FILE:LINE: warning: ...", then one closing line ("3 models checked: 2 faults in 1 file").
// A file that cannot be read is said on err, and the others are still checked.
CheckStatus checkModelFiles(const std::vector<std::string>& files, std::ostream& out,
                            std::ostream& err);

} // namespace pelox::textfiles
