#pragma once

#include "error/error.h"

#include <string>

namespace pelox::start {

// Raised when Pelox cannot start where it was asked to, or cannot make the home it needs.
class StartError : public Error {
public:
    explicit StartError(const std::string& what) : Error(what) {}
};

// A command line that asks for nothing Pelox knows: the one line to say before the usage.
class UsageError : public StartError {
public:
    explicit UsageError(const std::string& what) : StartError(what) {}
};

} // namespace pelox::start
