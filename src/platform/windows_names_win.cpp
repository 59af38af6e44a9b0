/*
 * Converts names between UTF-8 and the UTF-16 of the W calls, and looks files up by them. Both
 * conversions call the system twice, first for the length and then to fill a string of that size.
 * longPathOf measures a path after wideOf, so its limit counts UTF-16 units, not bytes. fileDataAt
 * asks with the path longPathOf gives, and a Handle closes what it opens.
 */
#include "platform/windows_names.h"

#include "platform/windows_handle.h"

#include <vector>

namespace pelox::platform {
namespace {

// CreateDirectoryW stops at MAX_PATH less room for an 8.3 name; the other calls at MAX_PATH.
constexpr std::size_t LongFrom = MAX_PATH - 12;

bool isHigh(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLow(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::wstring wideOf(std::string_view text) {
    // The conversion call takes a size of 0 as an error, so empty text is answered here.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string utf8Of(std::wstring_view text) {
    if (text.empty())
        return {};
    // the system's own conversion has said different things of them over the years
    std::wstring whole(text);
    // A high unit followed by a low one is a pair, and the extra step keeps its low half from
    // being taken for a lone one. U+FFFD is a single unit, so the length stays the same.
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (isHigh(whole[i]) && i + 1 < whole.size() && isLow(whole[i + 1]))
            ++i;
        else if (isHigh(whole[i]) || isLow(whole[i]))
            whole[i] = 0xFFFD;
    }
    const int size = static_cast<int>(whole.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, whole.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, whole.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring longPathOf(const std::string& path) {
    std::wstring wide = wideOf(path);
    if (wide.size() < LongFrom || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\"))
        return wide;
    // the \\?\ form is taken as it stands: no "..", no "/", no relative part
    std::vector<wchar_t> full(wide.size() + MAX_PATH);
    DWORD length = 0;
    for (;;) {
        length =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return wide; // the call that takes it says what is wrong with it
        // On success the length leaves out the NUL and is below the buffer's size; when the buffer
        // is too small it is the size needed, so the loop grows the buffer and asks again.
        if (length < full.size())
            break;
        full.resize(length + 1);
    }
    const std::wstring_view whole(full.data(), length);
    // A network path \\server\share becomes \\?\UNC\server\share: its own two backslashes give way
    // to the prefix.
    if (whole.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + std::wstring(whole.substr(2));
    return L"\\\\?\\" + std::wstring(whole);
}

std::optional<WIN32_FILE_ATTRIBUTE_DATA> fileDataAt(const std::string& path) {
    if (path.empty())
        return std::nullopt;
    const std::wstring wide = longPathOf(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    // For a link the data so far is the link's own. FILE_FLAG_BACKUP_SEMANTICS below lets
    // CreateFileW open a folder too, as a junction's target is.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return data;
    // opened, a link leads to what it names
    const Handle target(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!target.valid() || !GetFileInformationByHandle(target.get(), &info))
        return std::nullopt;
    data.dwFileAttributes = info.dwFileAttributes;
    data.ftCreationTime = info.ftCreationTime;
    data.ftLastAccessTime = info.ftLastAccessTime;
    data.ftLastWriteTime = info.ftLastWriteTime;
    data.nFileSizeHigh = info.nFileSizeHigh;
    data.nFileSizeLow = info.nFileSizeLow;
    return data;
}

} // namespace pelox::platform
