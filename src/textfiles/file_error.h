#pragma once

#include <stdexcept>
#include <string>

namespace pelox::textfiles {

// A text file that cannot be opened, read past its end, or written.
class FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace pelox::textfiles
