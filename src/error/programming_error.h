#pragma once

#include <string>
#include <string_view>

namespace pelox {

// Called inside a catch of anything that is not a pelox::Error: says on standard error what
// escaped and where ("pelox: programming error in start-up: vector::_M_range_check"). The
// program then goes on as the boundary would for an error of its own; a test program makes it
// fatal instead, so the test fails.
void reportProgrammingError(std::string_view program, std::string_view where) noexcept;

// The rule of every boundary, in one place: called inside a catch of anything, it gives the
// reason to say for what was caught, and the boundary then skips its operation and goes on. A
// pelox::Error and a lack of memory are failures of the system; anything else is reported as a
// programming error first.
std::string reasonOfCaught(std::string_view program, std::string_view where);

// Set once by a test program: a programming error aborts.
void makeProgrammingErrorsFatal() noexcept;

} // namespace pelox
