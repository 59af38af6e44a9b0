/*
 * Puts counting versions of operator new and delete, opendir and inotify_add_watch in front of the
 * library's, and builds the folders the measurements run on. The allocation hooks share three
 * atomics, which a CountedAllocations object resets, switches on and switches off. The two call
 * hooks share one locked pair of maps, which scansOf and watchesOf read. The folder functions keep
 * their paths in function-local statics, and the map-based ones take no lock, so call them from
 * one thread at a time.
 */
#include "bench_fixtures.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Counted only while a measurement asks: the atomics would slow every other one down.
std::atomic<bool> counting{false};
std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void* allocate(std::size_t size) {
    // the size is kept in front of the block, so delete knows what it frees
    void* block = std::malloc(size + sizeof(std::max_align_t));
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    if (counting.load(std::memory_order_relaxed)) {
        // fetch_add gives the total before the addition, so size is added again: 300 held and 100
        // asked for makes now 400.
        const long long now =
            live.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
        long long seen = peak.load();
        // A failed exchange reloads seen. If now is 400 and another thread has just stored 450,
        // the loop ends and leaves 450 in place.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
    // Stepping over a whole max_align_t, not just a size_t, keeps the result aligned as malloc's
    // block was.
    return static_cast<char*>(block) + sizeof(std::max_align_t);
}

void release(void* pointer) {
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
    // A block made before counting began is subtracted too, so live can go below zero: freeing an
    // old 50 bytes and then allocating 80 gives a peak of 30.
    if (counting.load(std::memory_order_relaxed))
        live.fetch_sub(static_cast<long long>(*static_cast<std::size_t*>(block)));
    std::free(block);
}

// Made once: a folder whose ".complete" marks a finished fill, so a run cut short starts over.
template <typename Fill>
std::string madeOnce(const std::string& name, Fill fill) {
    const fs::path path = fs::temp_directory_path() / name;
    const fs::path done = path / ".complete";
    // Only the marker is looked at, not the contents. After a change to what a fill writes, an old
    // folder is still reused until its name changes or it is deleted.
    if (!fs::exists(done)) {
        fs::remove_all(path);
        fs::create_directories(path);
        fill(path);
        std::ofstream(done).put('x');
    }
    return path.string();
}

// Looks every entry up once, so that the kernel holds an entry for each file, as it does for a
// folder just filled: what watching and re-reading a folder cost depends on it.
void lookUpEach(const fs::path& path) {
    // This goes through the counting opendir below, so it adds a scan of the folder itself;
    // compare scansOf before and after a measurement.
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return;
    struct stat info {};
    while (const dirent* entry = readdir(dir))
        fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW);
    closedir(dir);
}

void touch(const fs::path& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0)
        close(fd);
}

struct Counts {
    std::mutex lock;
    // Keyed by the path exactly as the caller wrote it: "/tmp/a" and "/tmp/a/" are counted apart.
    std::map<std::string, int> scans, watches;
};

Counts& counts() {
    static Counts* const made = new Counts; // never freed: the calls may come during exit
    return *made;
}

void count(std::map<std::string, int> Counts::*which, const char* path) {
    // A std::string key cannot be built from null; the real function still receives the call.
    if (!path)
        return;
    Counts& all = counts();
    const std::lock_guard<std::mutex> held(all.lock);
    ++(all.*which)[path];
}

template <typename Function>
Function next(const char* name) {
    // RTLD_NEXT skips this program's own definition. Calling the function by its plain name would
    // come back to the hook and recurse without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Every folder scan and every watch of this program, the libraries' included, passes here.
extern "C" DIR* opendir(const char* path) {
    static const auto real = next<DIR* (*)(const char*)>("opendir");
    // Counted before the call, so a folder that fails to open counts as well.
    count(&Counts::scans, path);
    return real(path);
}

extern "C" int inotify_add_watch(int fd, const char* path, std::uint32_t mask) {
    static const auto real = next<int (*)(int, const char*, std::uint32_t)>("inotify_add_watch");
    count(&Counts::watches, path);
    return real(fd, path, mask);
}

// The forms taking std::align_val_t are not replaced: they keep the library's own pairs and go
// uncounted.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// every form that pairs with the deletes below, so no block reaches them without its size
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would end the program, so failure becomes null
    // here.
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

CountedAllocations::CountedAllocations() {
    live.store(0);
    peak.store(0);
    // Switched on last, so that no allocation of another thread is counted and then wiped by the
    // resets. The counters are global: a second object alive at the same time would reset the
    // first one's.
    counting.store(true);
}

CountedAllocations::~CountedAllocations() {
    counting.store(false);
}

long long CountedAllocations::peakBytes() const {
    return peak.load();
}

int scansOf(const std::string& folder) {
    Counts& all = counts();
    const std::lock_guard<std::mutex> held(all.lock);
    // operator[] inserts a zero for a folder not seen yet, so even this read changes the map and
    // needs the lock.
    return all.scans[folder];
}

int watchesOf(const std::string& folder) {
    Counts& all = counts();
    const std::lock_guard<std::mutex> held(all.lock);
    return all.watches[folder];
}

const std::string& gameTitleFolder(int count) {
    static std::map<int, std::string> folders;
    // References into a std::map survive later insertions, so a returned path stays valid when
    // other counts are asked for.
    std::string& folder = folders[count];
    if (folder.empty()) {
        folder = madeOnce("pelox-bench-roms-" + std::to_string(count), [&](const fs::path& path) {
            const char* extensions[] = {".rom", ".ZIP", ".Rom", ".zip", ".txt", ".SAV", ".png"};
            // Unless count is a multiple of the prime 7919, each number below it comes up once, in
            // scattered order: for count 10 they run 0, 9, 8, 7. The product passes the range of
            // int at a million files, hence long long.
            for (int i = 0; i < count; ++i)
                touch(path /
                      ("Game Title " + std::to_string(static_cast<long long>(i) * 7919 % count) +
                       extensions[i % 7]));
            touch(path / ShortRomName);
        });
        // Done for a folder kept from an earlier run too, as the kernel may have dropped its
        // entries since.
        lookUpEach(folder);
    }
    return folder;
}

const std::string& collidingFolder(int count) {
    static std::map<int, std::string> folders;
    std::string& folder = folders[count];
    if (folder.empty()) {
        folder =
            madeOnce("pelox-bench-colliding-" + std::to_string(count), [&](const fs::path& path) {
                const char* collection[] = {".rom", ".ROM", ".zip"};
                const char* others[] = {".rom", ".ZIP", ".Rom", ".zip", ".txt", ".SAV", ".png"};
                for (int i = 0; i < count; ++i) {
                    // The last digit picks the group. With count 100,000, i = 4 gives 31676 and
                    // "Game Title Collection 31676.ROM", while i = 1 gives 7919 and "Game Title
                    // 7919.ZIP".
                    const long long number = static_cast<long long>(i) * 7919 % count;
                    touch(path / (number % 10 < 7
                                      ? "Game Title Collection " + std::to_string(number) +
                                            collection[i % 3]
                                      : "Game Title " + std::to_string(number) + others[i % 7]));
                }
            });
        lookUpEach(folder);
    }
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

const std::string& homeFolder(int count) {
    static std::map<int, std::string> homes;
    std::string& home = homes[count];
    if (home.empty()) {
        const fs::path path =
            fs::temp_directory_path() / ("pelox-bench-home-" + std::to_string(count));
        // Unlike the ROM folders, a home is rebuilt on its first use in each process, so settings
        // saved there by an earlier run do not carry over.
        fs::remove_all(path);
        fs::create_directories(path);
        for (const char* name : {"a", "b"}) {
            std::ofstream(path / (std::string(name) + ".mdl"))
                << "-extentions\r\n2\r\nrom\r\nzip\r\n-emulator command\r\nemu\r\n1\r\n"
                   "-command line options\r\n0\r\n";
            std::ofstream(path / (std::string(name) + ".pxc"))
                << "**** " << name << ".mdl config file ****\r\n"
                << path.string() << "\r\n"
                << gameTitleFolder(count) << "\r\n";
        }
        home = path.string();
    }
    return home;
}

const std::string& goHome() {
    static const std::string folder = [] {
        const fs::path path = fs::temp_directory_path() / "pelox-bench-go-home";
        // A child process that calls this clears and rebuilds the folder as well, so nothing kept
        // in it outlasts that.
        fs::remove_all(path);
        fs::create_directories(path);
        // The temporary stream closes at the end of this statement; Linux refuses to execute a
        // file that is still open for writing.
        std::ofstream(path / "vaskit") << "#!/bin/sh\nexit 0\n";
        // A file made by ofstream has no execute permission until it is given here.
        fs::permissions(path / "vaskit", fs::perms::owner_all);
        return path.string();
    }();
    return folder;
}

} // namespace pelox::bench
