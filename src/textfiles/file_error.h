#pragma once

#include "error/error.h"

#include <string>

namespace pelox::textfiles {

// A text file that cannot be opened, read past its end, or written.
class FileError : public Error {
public:
    explicit FileError(const std::string& what) : Error(what) {}
};

} // namespace pelox::textfiles
