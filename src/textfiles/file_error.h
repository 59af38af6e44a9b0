#pragma once

#include "error/error.h"

#include <cstddef>
#include <string>

namespace pelox::textfiles {

// A text file that cannot be opened, read past its end, or written.
class FileError : public Error {
public:
    explicit FileError(const std::string& what) : Error(what) {}
};

// A file larger than the program reads (MaxTextFileSize): it is left unread, and whoever met it
// leaves it as it is.
class FileTooLarge : public FileError {
public:
    FileTooLarge(const std::string& what, std::size_t limit) : FileError(what), limit_(limit) {}
    std::size_t limit() const { return limit_; }

private:
    std::size_t limit_;
};

} // namespace pelox::textfiles
