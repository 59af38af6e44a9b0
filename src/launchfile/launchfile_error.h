#pragma once

#include "error/error.h"

#include <string>

namespace pelox::launchfile {

// A pelox.cmd that cannot be written, read or parsed, or a ROM folder that cannot be listed,
// with the reason.
class LaunchFileError : public Error {
public:
    explicit LaunchFileError(const std::string& what) : Error(what) {}
};

} // namespace pelox::launchfile
