// A stand-in emulator or launcher for the tests: records its arguments, working folder and
// PELOX_TMP, each ended by a NUL byte, to $RECORD_ARGS_FILE or to its own path + ".record",
// writes $RECORD_ARGS_SAY on standard error when set, then exits with $RECORD_ARGS_EXIT (0 when
// unset; any unsigned 32-bit number, so Windows' failure codes can be given too). On Windows
// everything is read and written through the wide calls and recorded as UTF-8, as the program
// under test holds names.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

std::string utf8(const wchar_t* text, int length = -1) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    if (length < 0 && !bytes.empty())
        bytes.pop_back(); // the NUL
    return bytes;
}

std::wstring wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), size);
    if (!result.empty())
        result.pop_back();
    return result;
}

bool variable(const char* name, std::string& value) {
    const wchar_t* found = _wgetenv(wide(name).c_str());
    if (found)
        value = utf8(found);
    return found != nullptr;
}

std::string ownPath() {
    wchar_t self[32768] = {};
    const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    return length > 0 && length < 32768 ? utf8(self, static_cast<int>(length)) : "";
}

std::string workingFolder() {
    wchar_t cwd[32768] = {};
    const DWORD length = GetCurrentDirectoryW(32768, cwd);
    return length > 0 && length < 32768 ? utf8(cwd, static_cast<int>(length)) : "?";
}

// As the C runtime parsed them, which is what an emulator gets.
std::vector<std::string> arguments(int argc, wchar_t** argv) {
    std::vector<std::string> result;
    for (int i = 1; i < argc; ++i)
        result.push_back(utf8(argv[i]));
    return result;
}

FILE* openToWrite(const std::string& path) {
    return _wfopen(wide(path).c_str(), L"wb");
}

// rename() there refuses to replace a record left by an earlier run
bool replace(const std::string& from, const std::string& to) {
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

#else

bool variable(const char* name, std::string& value) {
    const char* found = std::getenv(name);
    if (found)
        value = found;
    return found != nullptr;
}

std::string ownPath() {
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    return length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "";
}

std::string workingFolder() {
    char cwd[PATH_MAX] = {};
    return getcwd(cwd, sizeof cwd) ? cwd : "?";
}

std::vector<std::string> arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

FILE* openToWrite(const std::string& path) {
    return std::fopen(path.c_str(), "wb");
}

bool replace(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { // built with -municode
#else
int main(int argc, char** argv) {
#endif
    std::string path;
    if (!variable("RECORD_ARGS_FILE", path)) {
        const std::string self = ownPath();
        if (self.empty())
            return 120;
        path = self + ".record";
    }

    std::string record;
    record += workingFolder();
    record += '\0';
    std::string tmp;
    record += variable("PELOX_TMP", tmp) ? "PELOX_TMP=" + tmp : std::string("no PELOX_TMP");
    record += '\0';
    for (const std::string& argument : arguments(argc, argv)) {
        record += argument;
        record += '\0';
    }

    // Whole or not at all, so a test polling for the file never reads half of it.
    const std::string part = path + ".part";
    FILE* out = openToWrite(part);
    if (!out)
        return 121;
    const bool written = std::fwrite(record.data(), 1, record.size(), out) == record.size();
    if (std::fclose(out) != 0 || !written)
        return 122;
    if (!replace(part, path))
        return 122;
    std::string say;
    if (variable("RECORD_ARGS_SAY", say)) {
        std::fputs(say.c_str(), stderr);
        std::fflush(stderr);
    }
    std::string status;
    return variable("RECORD_ARGS_EXIT", status)
               ? static_cast<int>(std::strtoul(status.c_str(), nullptr, 0))
               : 0;
}
