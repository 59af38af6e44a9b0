#include "controls/reader.h"

#include "controls/controls.h"
#include "platform/platform_error.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace pelox::controls {

FolderReading readFolder(const std::string& folder, const platform::Pattern& pattern) {
    FolderReading reading;
    try {
        reading.listing = platform::listFolder(folder, pattern);
        return reading;
    } catch (const platform::PlatformError&) {
        // why the scan failed matters less than what is there now: a folder, or where to go
    }
    const FolderLook look = lookAtFolder(folder);
    reading.outcome =
        look.there ? FolderReading::Outcome::Unreadable : FolderReading::Outcome::Gone;
    reading.nearest = look.nearest;
    return reading;
}

// Nothing nearest: a drive gone whole.
FolderLook lookAtFolder(const std::string& folder) {
    std::optional<std::string> nearest = platform::nearestFolder(folder);
    const bool there = nearest == folder;
    return {there, std::move(nearest)};
}

namespace detail {

void startThread(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& error) {
        throw ControlError(std::string("cannot start a thread to look at a folder: ") +
                           error.what());
    }
}

} // namespace detail

// What the threads share with the host's: the answers waiting for service(), and how to wake it.
struct Reader::Shared {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<std::uint64_t, Answer>> answers; // 0: a list's reading
    std::function<void()> wake;
    bool woken = false;  // a wake is under way: one service() takes all that came
    bool nudged = false; // an errand's patience ran out, or a read's thread ended
    int reading = 0;     // read threads not yet ended, their hook's part included
    AfterRead afterRead;

    // Under the lock.
    void tell() {
        arrived.notify_all();
        if (wake && !woken) {
            woken = true;
            wake();
        }
    }

    void post(std::uint64_t id, Answer answer) {
        const std::lock_guard lock(mutex);
        answers.emplace_back(id, std::move(answer));
        tell();
    }

    void nudge() {
        const std::lock_guard lock(mutex);
        nudged = true;
        tell();
    }
};

Reader::Reader() : shared_(std::make_shared<Shared>()) {}

Reader::~Reader() {
    const std::lock_guard lock(shared_->mutex);
    shared_->wake = nullptr;
    shared_->afterRead = nullptr;
}

void Reader::setWake(std::function<void()> wake) {
    const std::lock_guard lock(shared_->mutex);
    shared_->wake = std::move(wake);
    shared_->woken = false;
    if (!shared_->answers.empty() || shared_->nudged)
        shared_->tell();
}

void Reader::afterEachRead(AfterRead hook) {
    const std::lock_guard lock(shared_->mutex);
    shared_->afterRead = std::move(hook);
}

void Reader::enlist(ReadList& list) {
    lists_.push_back(&list);
}

void Reader::discharge(ReadList& list) {
    std::erase(lists_, &list);
}

void Reader::wanted() {
    const std::lock_guard lock(shared_->mutex);
    shared_->tell();
}

bool Reader::busy() const {
    if (!errands_.empty())
        return true;
    if (std::any_of(lists_.begin(), lists_.end(),
                    [](const ReadList* list) { return list->waiting(); }))
        return true;
    const std::lock_guard lock(shared_->mutex);
    return !shared_->answers.empty() || shared_->reading > 0;
}

bool Reader::waitForAnswer(std::chrono::milliseconds limit) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->arrived.wait_for(lock, limit,
                                     [&] { return !shared_->answers.empty() || shared_->nudged; });
}

bool Reader::finish(std::chrono::milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    service(); // starts what was asked for
    while (busy()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0)
            return false;
        waitForAnswer(left);
        service();
    }
    return true;
}

void Reader::service() {
    std::vector<std::pair<std::uint64_t, Answer>> answers;
    {
        const std::lock_guard lock(shared_->mutex);
        answers.swap(shared_->answers);
        shared_->woken = false;
        shared_->nudged = false;
    }
    // every answer is handed over whatever one of them throws, and the first throw is passed on
    std::exception_ptr failure;
    const auto run = [&](const Answer& answer) {
        try {
            if (answer)
                answer();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    for (const auto& [id, answer] : answers) {
        if (id != 0) {
            const auto waiting = errands_.find(id);
            if (waiting == errands_.end())
                continue; // given up on
            errands_.erase(waiting);
        }
        run(answer);
    }
    std::vector<Answer> givenUp;
    const Clock::time_point now = Clock::now();
    for (auto waiting = errands_.begin(); waiting != errands_.end();) {
        if (waiting->second.deadline && *waiting->second.deadline <= now) {
            givenUp.push_back(std::move(waiting->second.impatient));
            waiting = errands_.erase(waiting);
        } else {
            ++waiting;
        }
    }
    for (const Answer& impatient : givenUp)
        run(impatient);
    run([this] { startReads(); });
    if (failure)
        std::rethrow_exception(failure);
}

// The lists on one folder are read with one scan, a file list's pattern with it.
void Reader::startReads() {
    std::vector<ReadList*> due;
    for (ReadList* list : lists_) {
        if (list->due_)
            due.push_back(list);
    }
    while (!due.empty()) {
        const std::string path = due.front()->path_;
        std::optional<std::string> pattern;
        std::vector<std::pair<ReadList*, std::uint64_t>> targets;
        for (auto list = due.begin(); list != due.end();) {
            const std::optional<std::string> own = (*list)->filePattern();
            if ((*list)->path_ != path || (own && pattern && *own != *pattern)) {
                ++list;
                continue;
            }
            if (own)
                pattern = own;
            targets.emplace_back(*list, (*list)->generation_);
            (*list)->due_ = false;
            (*list)->reading_ = true;
            list = due.erase(list);
        }
        {
            const std::lock_guard lock(shared_->mutex);
            ++shared_->reading;
        }
        try {
            detail::startThread([this, shared = shared_, path, pattern, targets] {
                const auto scanned = std::chrono::system_clock::now();
                auto reading = std::make_shared<FolderReading>();
                try {
                    *reading = readFolder(path, platform::Pattern(pattern.value_or("")));
                } catch (...) { // out of memory on the way: as a folder that cannot be read
                    reading->outcome = FolderReading::Outcome::Unreadable;
                }
                // runs in this reader's service(), which only a living reader has
                shared->post(0, [this, reading, targets] {
                    for (const auto& [list, generation] : targets) {
                        if (std::find(lists_.begin(), lists_.end(), list) != lists_.end())
                            list->take(generation, *reading);
                    }
                });
                AfterRead afterRead;
                {
                    const std::lock_guard lock(shared->mutex);
                    afterRead = shared->afterRead;
                }
                try {
                    if (Answer answer = afterRead ? afterRead(path, scanned) : nullptr)
                        shared->post(0, std::move(answer));
                } catch (...) { // out of memory: the folder is followed no more than it was
                }
                const std::lock_guard lock(shared->mutex);
                --shared->reading;
                shared->nudged = true; // a host that waits for the end learns of it
                shared->arrived.notify_all();
            });
        } catch (const ControlError&) {
            for (const auto& [list, generation] : targets)
                list->reading_ = false; // nothing will answer: the list shows nothing
            const std::lock_guard lock(shared_->mutex);
            --shared_->reading;
            throw;
        }
    }
}

std::uint64_t Reader::startErrand(std::function<Answer()> work) {
    const std::uint64_t id = nextErrand_++;
    detail::startThread([shared = shared_, id, work = std::move(work)] {
        Answer answer;
        try {
            answer = work();
        } catch (...) { // said on the host's thread, where its boundary catches it
            answer = [failure = std::current_exception()] { std::rethrow_exception(failure); };
        }
        shared->post(id, std::move(answer));
    });
    errands_[id] = {};
    return id;
}

void Reader::errand(std::function<Answer()> work) {
    startErrand(std::move(work));
}

void Reader::errand(std::function<Answer()> work, std::chrono::milliseconds patience,
                    Answer impatient) {
    const std::uint64_t id = startErrand(std::move(work));
    errands_[id] = {Clock::now() + patience, std::move(impatient)};
    try {
        detail::startThread([shared = shared_, patience] {
            std::this_thread::sleep_for(patience);
            shared->nudge();
        });
    } catch (const ControlError&) {
        errands_.erase(id); // the caller is told it failed: what work answers is dropped
        throw;
    }
}

} // namespace pelox::controls
