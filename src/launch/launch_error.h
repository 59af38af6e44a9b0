#pragma once

#include "error/error.h"

#include <string>

namespace pelox::launch {

// A launch that cannot go on, with the reason.
class LaunchError : public Error {
public:
    explicit LaunchError(const std::string& what) : Error(what) {}
};

} // namespace pelox::launch
