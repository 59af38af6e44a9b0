/*
 * Leaves texts and names as the bytes they are.
 */
#include "platform/text_encoding.h"

namespace pelox::platform {

std::string textFromFile(std::string text) {
    return text;
}

bool isWholeName(std::string_view) {
    return true;
}

} // namespace pelox::platform
