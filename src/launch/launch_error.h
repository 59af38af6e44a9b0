#pragma once

#include <stdexcept>
#include <string>

namespace pelox::launch {

// A launch that cannot go on, or a launch command file that cannot be read, with the reason.
class LaunchError : public std::runtime_error {
public:
    explicit LaunchError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace pelox::launch
