#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Names are compared without regard to case by comparing their lower-case forms. Only ASCII
// letters fold: other bytes (UTF-8 sequences included) compare as they stand.
namespace pelox::platform {

inline char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);
inline bool equalsNoCase(std::string_view a, std::string_view b);
inline bool endsWithNoCase(std::string_view text, std::string_view suffix);

// Name order of every listing: case-insensitive, ties broken by the raw bytes so the order is
// the same on every run.
inline bool lessNoCase(std::string_view a, std::string_view b);

// Eight bytes of name from at on, lowered, as one number (naught past its end): of two names
// alike without regard to case before at, one whose number is smaller comes first in the order
// of lessNoCase; equal numbers leave it open. Inline, as sorts and heaps take one for each name.
inline std::uint64_t orderKey(std::string_view name, std::size_t at);

namespace detail {

inline constexpr std::uint64_t EachByte = 0x0101010101010101ULL;

// Each byte of word lowered as lowerAscii lowers it, none reaching into the next.
inline std::uint64_t lowerEach(std::uint64_t word) {
    const std::uint64_t seven = word & (0x7F * EachByte);
    const std::uint64_t fromA = seven + (0x80 - 'A') * EachByte;     // top bit: at least 'A'
    const std::uint64_t pastZ = seven + (0x80 - 'Z' - 1) * EachByte; // top bit: beyond 'Z'
    const std::uint64_t capital = fromA & ~pastZ & ~word & (0x80 * EachByte);
    return word | (capital >> 2); // 0x80 >> 2 is the 0x20 between 'A' and 'a'
}

inline std::uint64_t firstByteHighest(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::big)
        return word;
    word = (word << 32) | (word >> 32);
    word = ((word & 0x0000FFFF0000FFFFULL) << 16) | ((word >> 16) & 0x0000FFFF0000FFFFULL);
    return ((word & 0x00FF00FF00FF00FFULL) << 8) | ((word >> 8) & 0x00FF00FF00FF00FFULL);
}

// Names are compared eight bytes at a time: most of a listing's comparisons pass over a long
// run the two names share ("Game Title 1...").
inline std::uint64_t eightBytes(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

inline std::uint64_t fourBytes(const char* bytes) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Whether the first byte (in memory order) where the words differ is smaller in x.
inline bool firstDifferenceLess(std::uint64_t x, std::uint64_t y) {
    if constexpr (std::endian::native == std::endian::big) {
        return x < y;
    } else {
        const int shift = std::countr_zero(x ^ y) & ~7;
        return ((x >> shift) & 0xFF) < ((y >> shift) & 0xFF);
    }
}

// The first length bytes (fewer than eight) as one word in memory order: the first four and
// the last four, which may overlap, or for fewer than four the first, the middle and the last.
inline std::uint64_t shortWord(const char* bytes, std::size_t length) {
    if (length >= 4)
        return std::endian::native == std::endian::big
                   ? fourBytes(bytes) << 32 | fourBytes(bytes + length - 4)
                   : fourBytes(bytes) | fourBytes(bytes + length - 4) << 32;
    if (length == 0)
        return 0;
    const std::uint64_t first = static_cast<unsigned char>(bytes[0]);
    const std::uint64_t middle = static_cast<unsigned char>(bytes[length / 2]);
    const std::uint64_t last = static_cast<unsigned char>(bytes[length - 1]);
    return std::endian::native == std::endian::big ? first << 16 | middle << 8 | last
                                                   : first | middle << 8 | last << 16;
}

// -1, 0 or 1 as the first length bytes of a and b compare lowered, as unsigned bytes, for eight
// and more, which it passes over a word at a time.
int compareLoweredLong(const char* a, const char* b, std::size_t length);

// -1, 0 or 1 as the first length bytes of a and b compare lowered, as unsigned bytes.
inline int compareLowered(const char* a, const char* b, std::size_t length) {
    if (length >= 8)
        return compareLoweredLong(a, b, length);
    const std::uint64_t x = lowerEach(shortWord(a, length));
    const std::uint64_t y = lowerEach(shortWord(b, length));
    return x == y ? 0 : firstDifferenceLess(x, y) ? -1 : 1;
}

} // namespace detail

// Inline, as every name of a listing meets them, most often in a sort or a scan.
inline bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    if (a.size() >= 8)
        return detail::compareLoweredLong(a.data(), b.data(), a.size()) == 0;
    return detail::lowerEach(detail::shortWord(a.data(), a.size())) ==
           detail::lowerEach(detail::shortWord(b.data(), b.size()));
}

inline bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

inline bool lessNoCase(std::string_view a, std::string_view b) {
    if (const int order = detail::compareLowered(a.data(), b.data(), std::min(a.size(), b.size())))
        return order < 0;
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

inline std::uint64_t orderKey(std::string_view name, std::size_t at) {
    std::uint64_t word = 0;
    if (at + 8 <= name.size())
        std::memcpy(&word, name.data() + at, 8);
    else if (at < name.size())
        std::memcpy(&word, name.data() + at, name.size() - at);
    return detail::firstByteHighest(detail::lowerEach(word));
}

// Puts names in the order of lessNoCase.
void sortByName(std::vector<std::string>& names);

} // namespace pelox::platform
