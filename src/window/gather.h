#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace pelox::window {

// Changes gathered for a moment and handled once for the lot, at most once in a while, so a
// source that changes all the time (a download under way, mounts that come and go) costs one
// handling in that while and the window stays responsive.
class Gather {
public:
    Gather(int momentMs, int atMostEveryMs, std::function<void()> handle);

    // A change: handled at the end of the moment, or once the while since the last has passed;
    // at once when there is no moment and the while has passed.
    void changed();
    // Said by the handling itself, however it was started: what has changed until now is handled.
    void handling();

    // While one lives, no handling starts: a question the window asks in the middle of a save
    // runs the event loop, and the lists must not be read again under the save. What changed
    // meanwhile is handled a moment after.
    class Hold {
    public:
        Hold() { ++holds_; }
        ~Hold() { --holds_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
    // Whether a Hold lives: nothing may change the lists under it.
    static bool held() { return holds_ > 0; }

private:
    int momentMs_;
    int atMostEveryMs_;
    std::function<void()> handle_;
    QTimer timer_;
    QElapsedTimer sinceHandled_;
    static inline int holds_ = 0;
};

} // namespace pelox::window
