#pragma once

#include <cstddef>
#include <string_view>

namespace pelox::textfiles {

// The length (1 to 4) of the well-formed UTF-8 sequence at the start of bytes; 0 when there is
// none: an empty text, a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate or a code point past U+10FFFF. Names need not be UTF-8, so whoever counts or shows
// characters falls back on bytes where this says 0.
std::size_t utf8SequenceLength(std::string_view bytes);

} // namespace pelox::textfiles
