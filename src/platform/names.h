#pragma once

#include <cstdint>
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
bool equalsNoCase(std::string_view a, std::string_view b);
bool endsWithNoCase(std::string_view text, std::string_view suffix);

// Name order of every listing: case-insensitive, ties broken by the raw bytes so the order is
// the same on every run.
bool lessNoCase(std::string_view a, std::string_view b);

// Eight bytes of name from at on, lowered, as one number (naught past its end): of two names
// alike without regard to case before at, one whose number is smaller comes first in the order
// of lessNoCase; equal numbers leave it open.
std::uint64_t orderKey(std::string_view name, std::size_t at);

// Puts names in the order of lessNoCase.
void sortByName(std::vector<std::string>& names);

} // namespace pelox::platform
