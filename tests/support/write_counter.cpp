/*
 * Watches a folder through inotify and counts events by file name. The kernel queues them from
 * construction on, and asking for a count first empties that queue without blocking.
 */
#include "support/write_counter.h"

#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

namespace pelox::test {

WriteCounter::WriteCounter(const std::string& folder) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // A file renamed into place gives the first event, one written directly the second.
    if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
        throw std::runtime_error("cannot watch " + folder);
}

WriteCounter::~WriteCounter() {
    close(fd_);
}

int WriteCounter::writes(const std::string& name) {
    drain();
    return counts_[name];
}

void WriteCounter::drain() {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t length = read(fd_, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0)
                ++counts_[event->name];
            // Records vary in length, as the name's padded size follows the fixed part.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace pelox::test
