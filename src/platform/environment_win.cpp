/*
 * Asks Windows for its wide-character text and hands it on as UTF-8, and switches the console's
 * output code page for the lifetime of a Utf8Console.
 */
#include "platform/environment.h"

#include "platform/windows_names.h"

#include <windows.h>
// after windows.h, whose types it takes
#include <shellapi.h>

namespace pelox::platform {

std::vector<std::string> programArguments(int, char**) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    // A command line that cannot be split gives null words and so an empty list.
    for (int i = 1; words && i < count; ++i)
        arguments.push_back(utf8Of(words[i]));
    LocalFree(words);
    return arguments;
}

std::optional<std::string> environmentVariable(const std::string& name) {
    const std::wstring wideName = wideOf(name);
    std::wstring value(256, L'\0');
    for (;;) {
        // A variable set to nothing also gives length 0, so only a fresh error code tells it from
        // a missing one.
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return std::nullopt;
        // A length that fits leaves out the terminator: 300 characters first give 301, then 300 in
        // a buffer of 301.
        if (length < value.size()) {
            value.resize(length);
            return utf8Of(value);
        }
        value.resize(length); // the size it needs, its end included
    }
}

Utf8Console::Utf8Console() : previous_(GetConsoleOutputCP()) {
    if (previous_ != 0)
        SetConsoleOutputCP(CP_UTF8);
}

Utf8Console::~Utf8Console() {
    if (previous_ != 0)
        SetConsoleOutputCP(previous_);
}

} // namespace pelox::platform
