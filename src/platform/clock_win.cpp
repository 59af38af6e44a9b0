/*
 * Splits a time into calendar fields with Microsoft's localtime_s, which takes the result first.
 */
#include "platform/clock.h"

namespace pelox::platform {

std::tm localTime(std::time_t time) {
    std::tm local{};
    localtime_s(&local, &time);
    return local;
}

} // namespace pelox::platform
