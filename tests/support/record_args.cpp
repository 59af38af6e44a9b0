// A stand-in emulator or launcher for the tests: records its arguments, working folder and
// PELOX_TMP, each ended by a NUL byte, to $RECORD_ARGS_FILE or to its own path + ".record",
// writes $RECORD_ARGS_SAY on standard error when set, then exits with $RECORD_ARGS_EXIT (0 when
// unset; any unsigned 32-bit number, so Windows' failure codes can be given too).

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

std::string ownPath() {
#ifdef _WIN32
    char self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(self, length) : "";
#else
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    return length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "";
#endif
}

std::string workingFolder() {
#ifdef _WIN32
    char cwd[MAX_PATH + 1] = {};
    return _getcwd(cwd, sizeof cwd) ? cwd : "?";
#else
    char cwd[PATH_MAX] = {};
    return getcwd(cwd, sizeof cwd) ? cwd : "?";
#endif
}

} // namespace

int main(int argc, char** argv) {
    std::string path;
    if (const char* file = std::getenv("RECORD_ARGS_FILE")) {
        path = file;
    } else {
        const std::string self = ownPath();
        if (self.empty())
            return 120;
        path = self + ".record";
    }

    std::string record;
    record += workingFolder();
    record += '\0';
    const char* tmp = std::getenv("PELOX_TMP");
    record += tmp ? std::string("PELOX_TMP=") + tmp : std::string("no PELOX_TMP");
    record += '\0';
    for (int i = 1; i < argc; ++i) {
        record += argv[i];
        record += '\0';
    }

    // Whole or not at all, so a test polling for the file never reads half of it.
    const std::string part = path + ".part";
    FILE* out = std::fopen(part.c_str(), "wb");
    if (!out)
        return 121;
    const bool written = std::fwrite(record.data(), 1, record.size(), out) == record.size();
    if (std::fclose(out) != 0 || !written)
        return 122;
#ifdef _WIN32
    // rename() there refuses to replace a record left by an earlier run
    if (!MoveFileExA(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 122;
#else
    if (std::rename(part.c_str(), path.c_str()) != 0)
        return 122;
#endif
    if (const char* say = std::getenv("RECORD_ARGS_SAY")) {
        std::fputs(say, stderr);
        std::fflush(stderr);
    }
    const char* status = std::getenv("RECORD_ARGS_EXIT");
    return status ? static_cast<int>(std::strtoul(status, nullptr, 0)) : 0;
}
