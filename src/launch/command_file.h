#pragma once

#include <string_view>

namespace pelox::launch {

// The launch command file in the home folder: written by the launch, read by the launcher.
inline constexpr std::string_view CommandFileName = "pelox.cmd";

} // namespace pelox::launch
