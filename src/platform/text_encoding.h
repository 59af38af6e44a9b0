#pragma once

#include <string>
#include <string_view>

// How the names in the program's own files meet the system's. Inside the program a name is
// UTF-8 on Windows, and on Windows alone a name has an encoding: elsewhere it is the bytes the
// system gave, never decoded.
namespace pelox::platform {

// A text as read from pelox.ini, a settings file, a model file or pelox.cmd. On Windows UTF-8
// as it stands when it is valid UTF-8, else taken in the system's ANSI code page, as older
// files were written, and given as UTF-8; what the program writes is UTF-8. Elsewhere the bytes
// as they are.
std::string textFromFile(std::string text);

// U+FFFD, as a name from Windows shows a part that no UTF-8 can carry (an unpaired surrogate).
inline constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// Whether name names what it was read as. False on Windows for a name holding U+FFFD: that
// stands for a part of a name (an unpaired surrogate, which NTFS allows) that no UTF-8 can
// carry, so the name would open another file or none. Always true elsewhere.
bool isWholeName(std::string_view name);

} // namespace pelox::platform
