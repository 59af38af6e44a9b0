#pragma once

#include <stdexcept>
#include <string>

namespace pelox {

// The base of every module's error type. An operation boundary catches this to skip a step and
// say why; anything else that reaches a boundary is a programming error.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& what) : std::runtime_error(what) {}
};

} // namespace pelox
