#pragma once

#include <functional>
#include <string_view>

namespace pelox::window {

// Runs an action started by the user or by the window. Whatever it throws stops here, with one
// line on standard error, so nothing reaches Qt's event loop; false when it failed. A
// pelox::Error or no memory is said as a failure; anything else is reported as a programming
// error.
bool guarded(std::string_view what, const std::function<void()>& action) noexcept;

// One line on standard error.
void reportLine(std::string_view line) noexcept;

} // namespace pelox::window
