#include "bench_fixtures.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

void* allocate(std::size_t size) {
    // the size is kept in front of the block, so delete knows what it frees
    void* block = std::malloc(size + sizeof(std::max_align_t));
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const std::size_t now = live.fetch_add(size) + size;
    std::size_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return static_cast<char*>(block) + sizeof(std::max_align_t);
}

void release(void* pointer) {
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
    live.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

// Made once: a folder whose ".complete" marks a finished fill, so a run cut short starts over.
template <typename Fill>
std::string madeOnce(const std::string& name, Fill fill) {
    const fs::path path = fs::temp_directory_path() / name;
    const fs::path done = path / ".complete";
    if (!fs::exists(done)) {
        fs::remove_all(path);
        fs::create_directories(path);
        fill(path);
        std::ofstream(done).put('x');
    }
    return path.string();
}

void touch(const fs::path& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0)
        close(fd);
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// every form that pairs with the deletes below, so no block reaches them without its size
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    release(pointer);
}
void operator delete(void* pointer) noexcept {
    release(pointer);
}
void operator delete[](void* pointer) noexcept {
    release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    release(pointer);
}

namespace pelox::bench {

std::size_t liveBytes() {
    return live.load();
}

std::size_t peakBytes() {
    return peak.load();
}

void resetPeak() {
    peak.store(live.load());
}

const std::string& gameTitleFolder() {
    static const std::string folder = madeOnce("pelox-bench-roms", [](const fs::path& path) {
        constexpr int FileCount = 100000;
        const char* extensions[] = {".rom", ".ZIP", ".Rom", ".zip", ".txt", ".SAV", ".png"};
        for (int i = 0; i < FileCount; ++i)
            touch(path /
                  ("Game Title " + std::to_string(i * 7919 % FileCount) + extensions[i % 7]));
    });
    return folder;
}

const std::string& variedFolder(int count) {
    static std::map<int, std::string> folders;
    auto& folder = folders[count];
    if (folder.empty()) {
        folder = madeOnce("pelox-bench-varied-" + std::to_string(count), [&](const fs::path& path) {
            const char* extensions[] = {".rom", ".ZIP", ".Rom", ".zip", ".txt", ".SAV", ".png"};
            std::mt19937 random(12345);
            for (int i = 1; i <= 9; ++i)
                touch(path / ("Zelda Adventure " + std::to_string(i) + ".rom"));
            touch(path / ShortRomName);
            for (int i = 10; i < count; ++i) {
                std::string name;
                for (int n = 8 + static_cast<int>(random() % 8); n > 0; --n) {
                    const char base = random() % 3 == 0 ? 'A' : 'a';
                    name += static_cast<char>(base + random() % 26);
                }
                touch(path / (name + " " + std::to_string(i) + extensions[i % 7]));
            }
        });
    }
    return folder;
}

const std::string& changingFolder() {
    static const std::string folder =
        madeOnce("pelox-bench-changing-100000", [](const fs::path& path) {
            for (const auto& entry : fs::directory_iterator(variedFolder(100000)))
                touch(path / entry.path().filename());
        });
    return folder;
}

const std::string& subfolderFolder(int count) {
    static const std::string folder =
        madeOnce("pelox-bench-folders-" + std::to_string(count), [&](const fs::path& path) {
            for (int i = 0; i < count; ++i)
                mkdir((path / ("Folder " + std::to_string(i))).c_str(), 0755);
            for (const char* name : {"a.rom", "b.zip", "c.txt"})
                touch(path / name);
        });
    return folder;
}

} // namespace pelox::bench
