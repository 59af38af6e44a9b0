#pragma once

// Windows only: for the *_win.cpp files. Names are UTF-8 everywhere in the program and UTF-16 at
// every call into Windows (the W calls); nothing goes through the ANSI code page but what a
// file of older days holds (textFromFile).
#include <optional>
#include <string>
#include <string_view>
#include <windows.h>

namespace pelox::platform {

// UTF-8 as UTF-16. Bytes that are no UTF-8 become U+FFFD: such a name names nothing on Windows.
std::wstring wideOf(std::string_view text);

// UTF-16 as UTF-8. An unpaired surrogate, which an NTFS name may hold and no UTF-8 can carry,
// becomes U+FFFD (see isWholeName).
std::string utf8Of(std::wstring_view text);

// path as the file calls take it: UTF-16, and from the length where some calls stop short of
// MAX_PATH on, made whole and in the \\?\ form, which they take at any length.
std::wstring longPathOf(const std::string& path);

// What path names, a link or junction followed to what it leads to; nothing when it names
// nothing or leads nowhere.
std::optional<WIN32_FILE_ATTRIBUTE_DATA> fileDataAt(const std::string& path);

} // namespace pelox::platform
