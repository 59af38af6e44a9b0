#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pelox::platform {

// Watches on folders for an event loop to follow: on Linux inotify, whose descriptor reads when
// something happened. Putting a watch on looks the folder up, which waits as long as a share
// that does not answer: put() runs on any thread, the rest on the event loop's. Where the
// system offers no such watches (Windows), descriptor() is -1 and nothing is ever watched.
class FolderWatches {
public:
    enum class What {
        Entries, // entries made, removed or renamed, its rights, and the folder moved or removed
        Self,    // the folder itself moved or removed, and nothing made or removed in it
    };

    FolderWatches(); // never fails: without a descriptor, nothing is ever watched
    ~FolderWatches();
    FolderWatches(const FolderWatches&) = delete;
    FolderWatches& operator=(const FolderWatches&) = delete;

    int descriptor() const;
    // The folders to watch from now on, each for what: the watch on any other is taken off.
    void want(const std::map<std::string, What>& folders);
    // Puts the watch on folder when it is wanted and not on yet; safe on any thread. False when
    // it is not wanted or cannot be watched (gone, unreadable, out of watches).
    bool put(const std::string& folder);
    bool watching(const std::string& folder) const;
    // Whether folder's entries or rights changed at moment or later, by its times, a look that
    // waits on a share as put() does: what a watch put on after that moment may have missed.
    bool changedSince(const std::string& folder,
                      std::chrono::system_clock::time_point moment) const;
    // The wanted folders something happened to since the last call, read without blocking. A
    // folder removed or unmounted is no longer watched: put it on again to follow it.
    std::vector<std::string> changed();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pelox::platform
