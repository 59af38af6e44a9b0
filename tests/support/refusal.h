#pragma once

#include "error/error.h"

#include <string>

namespace pelox::test {

// What call says when it refuses, by the project's error; "" when it goes through.
template <typename Call>
std::string refusalOf(Call&& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return {};
}

// text with its "{}" (if any) standing for path, as a table names a case's own temporary tree.
inline std::string withPath(std::string text, const std::string& path) {
    if (const std::size_t at = text.find("{}"); at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

} // namespace pelox::test
