// held_fs: a file system for the tests and the bench that stands for a share over the network.
// It shows a backing folder, read-only, and can hold every call until it is released, as a NAS
// gone to sleep or a dropped connection does, or answer each call after a delay, as a slow NAS.
//
//   held_fs [--held] [--delay-ms N] BACKING MOUNTPOINT
//
// SIGUSR1 holds every call from then on (those under way finish), SIGUSR2 releases them. It runs
// in the foreground until unmounted or ended. Each directory read answers one kernel request at a
// time, so a delay counts for every batch of entries, as it would over a network.
#define FUSE_USE_VERSION 31
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string backing;
std::atomic<bool> held{false};
int delayMs = 0;

void onHold(int) {
    held = true;
}

void onRelease(int) {
    held = false;
}

// Every call passes here first.
void gate() {
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    while (held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string real(const char* path) {
    return backing + path;
}

void* onInit(fuse_conn_info*, fuse_config* config) {
    // every look goes to the backing folder, so what a test changes there shows at once
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

int onGetattr(const char* path, struct stat* info, fuse_file_info*) {
    gate();
    return lstat(real(path).c_str(), info) == 0 ? 0 : -errno;
}

int onReadlink(const char* path, char* target, size_t size) {
    gate();
    const ssize_t got = ::readlink(real(path).c_str(), target, size - 1);
    if (got < 0)
        return -errno;
    target[got] = '\0';
    return 0;
}

// A folder's entries, read whole when it is opened and handed out a batch a call.
struct Listing {
    std::vector<std::pair<std::string, mode_t>> entries;
};

int onOpendir(const char* path, fuse_file_info* file) {
    gate();
    DIR* dir = ::opendir(real(path).c_str());
    if (!dir)
        return -errno;
    auto* listing = new Listing;
    while (const dirent* entry = ::readdir(dir))
        listing->entries.emplace_back(entry->d_name, static_cast<mode_t>(DTTOIF(entry->d_type)));
    closedir(dir);
    file->fh = reinterpret_cast<uint64_t>(listing);
    return 0;
}

int onReaddir(const char*, void* buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info* file,
              fuse_readdir_flags) {
    gate();
    const auto* listing = reinterpret_cast<const Listing*>(file->fh);
    for (std::size_t at = static_cast<std::size_t>(offset); at < listing->entries.size(); ++at) {
        struct stat info {};
        info.st_mode = listing->entries[at].second;
        if (fill(buffer, listing->entries[at].first.c_str(), &info, static_cast<off_t>(at + 1),
                 static_cast<fuse_fill_dir_flags>(0)) != 0)
            break; // the kernel's buffer is full: the next call goes on from here
    }
    return 0;
}

int onReleasedir(const char*, fuse_file_info* file) {
    delete reinterpret_cast<Listing*>(file->fh);
    return 0;
}

int onOpen(const char* path, fuse_file_info* file) {
    gate();
    if ((file->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int descriptor = ::open(real(path).c_str(), O_RDONLY);
    if (descriptor < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(descriptor);
    return 0;
}

int onRead(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    gate();
    const ssize_t got = pread(static_cast<int>(file->fh), buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int onRelease(const char*, fuse_file_info* file) {
    close(static_cast<int>(file->fh));
    return 0;
}

int onStatfs(const char* path, struct statvfs* info) {
    gate();
    return ::statvfs(real(path).c_str(), info) == 0 ? 0 : -errno;
}

int onAccess(const char* path, int mode) {
    gate();
    return ::access(real(path).c_str(), mode) == 0 ? 0 : -errno;
}

} // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--held")
            held = true;
        else if (argument == "--delay-ms" && i + 1 < argc)
            delayMs = std::atoi(argv[++i]);
        else
            plain.push_back(argument);
    }
    if (plain.size() != 2) {
        std::fprintf(stderr, "usage: held_fs [--held] [--delay-ms N] BACKING MOUNTPOINT\n");
        return 2;
    }
    backing = plain[0];
    std::signal(SIGUSR1, onHold);
    std::signal(SIGUSR2, onRelease);

    fuse_operations operations{};
    operations.init = onInit;
    operations.getattr = onGetattr;
    operations.readlink = onReadlink;
    operations.opendir = onOpendir;
    operations.readdir = onReaddir;
    operations.releasedir = onReleasedir;
    operations.open = onOpen;
    operations.read = onRead;
    operations.release = onRelease;
    operations.statfs = onStatfs;
    operations.access = onAccess;
    // as a share over the network: the drive list takes the mount table's word for those
    std::string program = argv[0];
    std::vector<std::string> arguments = {program, plain[1], "-f", "-o",
                                          "ro,subtype=sshfs,fsname=held"};
    std::vector<char*> fuseArguments;
    for (std::string& argument : arguments)
        fuseArguments.push_back(argument.data());
    return fuse_main(static_cast<int>(fuseArguments.size()), fuseArguments.data(), &operations,
                     nullptr);
}
