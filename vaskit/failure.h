#pragma once

#include <stdexcept>
#include <string>

namespace pelox::vaskit {

// Why the launcher runs nothing: shown on standard error and logged.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& what) : std::runtime_error(what) {}
};

} // namespace pelox::vaskit
