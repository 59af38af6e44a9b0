/*
 * Runs a handler from a single-shot timer, which changed() starts and handling() stops.
 */
#include "window/gather.h"

#include <algorithm>

namespace pelox::window {

Gather::Gather(int momentMs, int atMostEveryMs, std::function<void()> handle)
    : momentMs_(momentMs), atMostEveryMs_(atMostEveryMs) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this, handle = std::move(handle)] {
        if (holds_ > 0) {
            timer_.start(momentMs_); // a look again once the hold may be over
            return;
        }
        handle();
    });
}

void Gather::changed() {
    // A wait under way is not restarted, so steady changes cannot put the handling off for ever.
    if (timer_.isActive())
        return;
    int wait = momentMs_;
    // With 250 and 1000 ms, a change 400 ms after the last handling waits 600 ms, and one after
    // 5000 ms waits 250.
    if (sinceHandled_.isValid())
        wait = std::max(wait, atMostEveryMs_ - static_cast<int>(sinceHandled_.elapsed()));
    timer_.start(wait);
}

void Gather::handling() {
    timer_.stop();
    sinceHandled_.start();
}

} // namespace pelox::window
