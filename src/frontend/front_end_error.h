#pragma once

#include "error/error.h"

#include <functional>
#include <string>

namespace pelox::frontend {

// What stops a step of the front end: its own refusals (a file changed behind a save, a home
// entered twice), what the modules below it refused, and a failure of the system it met. The
// front end's public functions throw this alone.
class FrontEndError : public Error {
public:
    explicit FrontEndError(const std::string& what) : Error(what) {}
};

// A file larger than the front end reads: said even at start-up, and never written over.
class FileLeftAlone : public FrontEndError {
public:
    explicit FileLeftAlone(const std::string& what) : FrontEndError(what) {}
};

// Runs a part of the front end. An error of a module below, no memory, or a file system that
// failed comes out of it as a FrontEndError; anything else, a programming error, as it was.
void asFrontEndError(const std::function<void()>& part);

} // namespace pelox::frontend
