#pragma once

#include <ctime>

namespace pelox::platform {

// The local time of day of time, as the system's time zone gives it.
std::tm localTime(std::time_t time);

} // namespace pelox::platform
