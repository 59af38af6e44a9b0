#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What every fuzz target shares: a check that stops the run, the input as text, and a folder of
// its own for the targets that write through the real writers.
namespace pelox::fuzz {

// Aborts, so libFuzzer records the input as a crash.
[[noreturn]] void fail(const char* file, int line, const char* what);

#define PELOX_FUZZ_CHECK(condition)                                                                \
    ((condition) ? static_cast<void>(0) : ::pelox::fuzz::fail(__FILE__, __LINE__, #condition))

inline std::string textOf(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder made once per process (in memory where /dev/shm exists), removed at exit.
const std::string& scratchFolder();

// Whether LineWriter::writeField(text) reads back as text with one readText: raw when the text
// neither splits nor trims, quoted when it holds no double quote.
bool fieldRoundTrips(std::string_view text);

} // namespace pelox::fuzz
