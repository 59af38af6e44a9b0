#pragma once

#include <stdexcept>
#include <string>

namespace pelox::platform {

// Raised by every operation of the platform layer that the operating system refuses.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace pelox::platform
