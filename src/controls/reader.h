#pragma once

#include "platform/folders.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pelox::controls {

// How long a read may take before its list says it is reading, and before it says that the
// folder does not answer (and goes on waiting). GO gives up on the ROM folder at the second.
inline constexpr std::chrono::milliseconds SlowAnswer{150};
inline constexpr std::chrono::milliseconds NoAnswer{4000};

// What one read of a folder found.
struct FolderReading {
    enum class Outcome { Listed, Gone, Unreadable };
    Outcome outcome = Outcome::Listed;
    platform::FolderListing listing;    // its files that match the pattern, and its sub-folders
    std::optional<std::string> nearest; // Gone: the nearest folder above it that is there
};

// Reads folder on the calling thread, which waits for as long as the folder takes: one scan for
// its matching files and its sub-folders. A folder that cannot be listed is Gone when it is no
// folder any more (renamed, removed, a share gone away) and Unreadable when it is one.
FolderReading readFolder(const std::string& folder, const platform::Pattern& pattern);

// Whether folder is there, and when not, the nearest folder above it that is.
struct FolderLook {
    bool there = false;
    std::optional<std::string> nearest;
};
FolderLook lookAtFolder(const std::string& folder);

class ReadList;

// Reads the folders the lists show, and does the other looks at folders, off the host's thread:
// each on a thread of its own, since a call that a share does not answer holds its thread for
// good and nothing may queue behind it. What they find waits here until the host's thread takes
// it in service(): a list's reading goes into the list, raising its events there; an errand's
// answer runs there. An answer for a folder or a pattern no longer asked for is dropped.
class Reader {
public:
    using Answer = std::function<void()>;

    Reader();
    ~Reader(); // joins nothing: a thread still held answers no one
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Called, on any thread, when there is something for service() to do; none before the host
    // goes. The window's queues a call to service() on its own thread.
    void setWake(std::function<void()> wake);
    // On the host's thread: hands over what has been answered, gives up on an errand whose
    // patience ran out, and starts the reads the lists asked for since (the lists on one folder
    // with one scan). Throws what a list's event handler throws, once the rest is handed over.
    void service();
    // Whether a read or an errand is still to be answered or handed over, or a read's thread
    // still runs (its hook's part after the answer).
    bool busy() const;
    // Waits until something is there for service(), at most limit; true when it is.
    bool waitForAnswer(std::chrono::milliseconds limit) const;
    // For a host without an event loop (a test, a measurement): service() until nothing is under
    // way, waiting for the answers. False when something is still unanswered after limit.
    bool finish(std::chrono::milliseconds limit);

    // Called on a read's own thread once its answer is handed in, with the moment its scan
    // began; what it returns, if anything, runs on the host's thread. A watch put on there, and
    // the folder's times compared with that moment, miss no change the reading missed, and cost
    // the answer no wait.
    using AfterRead = std::function<Answer(const std::string& folder,
                                           std::chrono::system_clock::time_point scanned)>;
    void afterEachRead(AfterRead hook);

    // Runs work on a thread of its own; what it returns runs on the host's thread in service().
    // Throws ControlError when no thread can be started.
    void errand(std::function<Answer()> work);
    // As errand, and when work has not answered within patience, impatient runs instead and
    // what work answers later is dropped.
    void errand(std::function<Answer()> work, std::chrono::milliseconds patience, Answer impatient);

private:
    friend class ReadList;
    struct Shared;
    using Clock = std::chrono::steady_clock;
    struct Waiting {
        std::optional<Clock::time_point> deadline;
        Answer impatient;
    };

    void enlist(ReadList& list);
    void discharge(ReadList& list);
    void wanted(); // a list asks for a read, started at the next service()
    void startReads();
    std::uint64_t startErrand(std::function<Answer()> work);

    std::shared_ptr<Shared> shared_; // kept by every thread, which may outlive the reader
    std::vector<ReadList*> lists_;
    std::map<std::uint64_t, Waiting> errands_; // not yet answered or given up
    std::uint64_t nextErrand_ = 1;
};

// Runs work on a thread of its own and waits for it at most limit: its result, or nothing when
// it is late. A late thread ends on its own, whenever the system lets it; nothing waits for it.
// Throws ControlError when no thread can be started.
template <class Result>
std::optional<Result> answerWithin(std::chrono::milliseconds limit, std::function<Result()> work);

// --- the template's body

namespace detail {
// Starts a detached thread for body; throws ControlError when none can be started.
void startThread(std::function<void()> body);
} // namespace detail

template <class Result>
std::optional<Result> answerWithin(std::chrono::milliseconds limit, std::function<Result()> work) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<Result> result;
        bool done = false;
    };
    auto shared = std::make_shared<Shared>();
    detail::startThread([shared, work = std::move(work)] {
        std::optional<Result> result;
        try {
            result = work();
        } catch (...) { // out of memory on the way: no answer, as a late one
        }
        const std::lock_guard lock(shared->mutex);
        shared->result = std::move(result);
        shared->done = true;
        shared->answered.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    shared->answered.wait_for(lock, limit, [&] { return shared->done; });
    return shared->result;
}

} // namespace pelox::controls
