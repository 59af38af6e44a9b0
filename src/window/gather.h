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

    // A change: handled at the end of the moment, or once the while since the last has passed.
    void changed();
    // Said by the handling itself, however it was started: what has changed until now is handled.
    void handling();

private:
    int momentMs_;
    int atMostEveryMs_;
    QTimer timer_;
    QElapsedTimer sinceHandled_;
};

} // namespace pelox::window
