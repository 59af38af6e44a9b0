#pragma once

#include <string_view>

namespace pelox::platform {

// One line on standard error, "program: line", whatever line breaks the text holds.
void reportLine(std::string_view program, std::string_view line) noexcept;

} // namespace pelox::platform
