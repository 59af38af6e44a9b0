#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pelox::textfiles {

// Reads each model file as the window does and says each fault on err as
// "FILE:LINE: what is wrong; what to write instead", nothing for a clean file. Returns 0 when
// every file is clean, 1 when any has a fault, 2 when one cannot be read (the others are still
// checked).
int checkModelFiles(const std::vector<std::string>& files, std::ostream& err);

} // namespace pelox::textfiles
