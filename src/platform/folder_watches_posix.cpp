#include "platform/folder_watches.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelox::platform {
namespace {

// A watch on the entries sees every name made, removed or renamed in the folder and a change of
// its rights (which can make it readable); a file written to is none of the lists' business.
constexpr std::uint32_t EntriesMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;
// A folder above the open one matters only when it moves or goes.
constexpr std::uint32_t SelfMask = IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

std::uint32_t maskOf(FolderWatches::What what) {
    return what == FolderWatches::What::Entries ? EntriesMask : SelfMask;
}

} // namespace

struct FolderWatches::State {
    struct Watch {
        What what;
        int id = -1; // the kernel's watch descriptor, -1 while not on
    };

    int descriptor = -1;
    mutable std::mutex mutex;
    std::map<std::string, Watch> watches;

    // One folder reached by two paths has one watch in the kernel: it goes with the last.
    void takeOff(int id) {
        if (id < 0)
            return;
        for (const auto& [folder, watch] : watches)
            if (watch.id == id)
                return;
        inotify_rm_watch(descriptor, id);
    }
};

FolderWatches::FolderWatches() : state_(std::make_unique<State>()) {
    state_->descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

FolderWatches::~FolderWatches() {
    if (state_->descriptor >= 0)
        close(state_->descriptor);
}

int FolderWatches::descriptor() const {
    return state_->descriptor;
}

void FolderWatches::want(const std::map<std::string, What>& folders) {
    const std::lock_guard lock(state_->mutex);
    std::map<std::string, State::Watch> kept;
    std::vector<int> unwanted;
    for (const auto& [folder, watch] : state_->watches) {
        const auto wanted = folders.find(folder);
        if (wanted != folders.end() && wanted->second == watch.what)
            kept.emplace(folder, watch);
        else
            unwanted.push_back(watch.id);
    }
    for (const auto& [folder, what] : folders)
        kept.emplace(folder, State::Watch{what});
    state_->watches = std::move(kept);
    for (int id : unwanted)
        state_->takeOff(id);
}

// The kernel's look-up runs without the lock: a share that does not answer holds this thread
// alone, and a folder no longer wanted when it returns has its watch taken off again.
bool FolderWatches::put(const std::string& folder) {
    std::uint32_t mask = 0;
    {
        const std::lock_guard lock(state_->mutex);
        const auto watch = state_->watches.find(folder);
        if (state_->descriptor < 0 || watch == state_->watches.end())
            return false;
        if (watch->second.id >= 0)
            return true;
        mask = maskOf(watch->second.what);
    }
    const int id = inotify_add_watch(state_->descriptor, folder.c_str(), mask);
    if (id < 0)
        return false;
    const std::lock_guard lock(state_->mutex);
    const auto watch = state_->watches.find(folder);
    if (watch == state_->watches.end() || maskOf(watch->second.what) != mask) {
        state_->takeOff(id);
        return false;
    }
    watch->second.id = id;
    return true;
}

bool FolderWatches::watching(const std::string& folder) const {
    const std::lock_guard lock(state_->mutex);
    const auto watch = state_->watches.find(folder);
    return watch != state_->watches.end() && watch->second.id >= 0;
}

bool FolderWatches::changedSince(const std::string& folder,
                                 std::chrono::system_clock::time_point moment) const {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return true; // gone, or unreadable: a look will tell
    const auto timeOf = [](const timespec& time) {
        return std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
    };
    return timeOf(info.st_mtim) >= moment || timeOf(info.st_ctim) >= moment;
}

std::vector<std::string> FolderWatches::changed() {
    std::vector<std::string> folders;
    if (state_->descriptor < 0)
        return folders;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = read(state_->descriptor, buffer, sizeof buffer);
        if (got <= 0)
            break; // EAGAIN: all read
        const std::lock_guard lock(state_->mutex);
        for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            at += sizeof event + event.len;
            for (auto& [folder, watch] : state_->watches) {
                // an overflow of the kernel's queue (no watch of its own) may hide anything
                if (watch.id < 0 || (watch.id != event.wd && !(event.mask & IN_Q_OVERFLOW)))
                    continue;
                if (event.mask & IN_IGNORED)
                    watch.id = -1; // removed or unmounted: the kernel took the watch off
                if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                    folders.push_back(folder);
            }
        }
    }
    return folders;
}

} // namespace pelox::platform
