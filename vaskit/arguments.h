#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelox::vaskit {

// The option text as arguments: split at blanks; a double-quoted run groups a text with blanks
// and "" inside it stands for one double quote. Nothing else is special, and no shell sees it.
// Throws Failure for a quote left open.
std::vector<std::string> splitOptionText(std::string_view text);

struct Placeholders {
    std::string rom;     // %ROM%: the ROM's full path
    std::string romName; // %ROMNAME%: the ROM name of pelox.cmd
    std::string romDir;  // %ROMDIR%: the ROM folder
    std::string runName; // %RUNNAME%: "RUN." and the ROM's extension
    // %RUNDIR%: a folder holding only runName, standing for the ROM; made when first asked for
    std::function<std::string()> runDir;
};

// Fills in the placeholders inside each argument, never inside what was filled in. Returns
// whether any argument held one.
bool fillPlaceholders(std::vector<std::string>& arguments, const Placeholders& values);

} // namespace pelox::vaskit
