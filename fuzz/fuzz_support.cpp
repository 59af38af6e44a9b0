/*
 * Stops a run whose check failed, supplies one scratch folder per process, and predicts whether a
 * field survives being written and read back. The folder is made on the first request, so a target
 * that never asks makes none.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pelox::fuzz {
namespace {

class Scratch {
public:
    Scratch() {
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        std::string pattern = (base / "pelox-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a scratch folder");
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace

void fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    // abort runs no destructors, so the scratch folder stays after a failed check.
    std::abort();
}

const std::string& scratchFolder() {
    static const Scratch scratch;
    return scratch.path();
}

bool fieldRoundTrips(std::string_view text) {
    // A comma or leading space needs quotes, which a double quote inside would end: a,b passes,
    // a,"b fails. Raw text may hold a quote further in, as a"b does.
    const bool splits = text.find(',') != std::string_view::npos || text.starts_with(' ');
    if (splits)
        return text.find('"') == std::string_view::npos;
    return text.find_first_of("\r\n") == std::string_view::npos && !text.starts_with('"');
}

} // namespace pelox::fuzz
