#pragma once

#include <string>
#include <string_view>

namespace pelox::platform {

// One line on standard error, "program: line", whatever line breaks the text holds.
void reportLine(std::string_view program, std::string_view line) noexcept;

// The same line as text, its line end included.
std::string reportedLine(std::string_view program, std::string_view line);

} // namespace pelox::platform
