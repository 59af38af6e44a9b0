#include "platform/text_encoding.h"

#include "platform/windows_names.h"

#include <windows.h>

namespace pelox::platform {

std::string textFromFile(std::string text) {
    if (text.empty())
        return text;
    const int size = static_cast<int>(text.size());
    // the system's own test: overlong forms and encoded surrogates are no UTF-8 either
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0) > 0)
        return text;
    // The ANSI code page, as the files of older days were written in it: nothing else says
    // what their bytes meant.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return utf8Of(wide);
}

bool isWholeName(std::string_view name) {
    return name.find(Replacement) == std::string_view::npos;
}

} // namespace pelox::platform
