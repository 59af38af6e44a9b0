#pragma once

#include "error/error.h"

#include <string>

namespace pelox::vaskit {

// Why the launcher runs nothing: shown on standard error and logged.
class Failure : public Error {
public:
    explicit Failure(const std::string& what) : Error(what) {}
};

} // namespace pelox::vaskit
