#pragma once

#include "error/error.h"

#include <string>

namespace pelox::platform {

// Raised by every operation of the platform layer that the operating system refuses.
class PlatformError : public Error {
public:
    explicit PlatformError(const std::string& what) : Error(what) {}
};

} // namespace pelox::platform
