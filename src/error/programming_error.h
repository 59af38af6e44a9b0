#pragma once

#include <string>
#include <string_view>

namespace pelox {

// Called inside a catch of anything that is not a pelox::Error: says on standard error what
// escaped and where ("pelox: programming error in start-up: vector::_M_range_check"). The
// program then goes on as the boundary would for an error of its own; a test program makes it
// fatal instead, so the test fails.
void reportProgrammingError(std::string_view program, std::string_view where) noexcept;

// Called inside a catch of anything, at a boundary that skips its operation and tells the user
// why: the reason to tell. Anything but a pelox::Error or a lack of memory is reported as a
// programming error first.
std::string reasonOfCaught(std::string_view program, std::string_view where);

// Set once by a test program: a programming error aborts.
void makeProgrammingErrorsFatal() noexcept;

} // namespace pelox
