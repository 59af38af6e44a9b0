#pragma once

namespace pelox::test {

// What GO says of a launcher that cannot run: POSIX finds it not executable, Windows tries it and
// says why.
#ifdef _WIN32
inline constexpr const char* CannotRun = "could not start";
#else
inline constexpr const char* CannotRun = "not an executable";
#endif

} // namespace pelox::test
