#include "window/gather.h"

#include <algorithm>

namespace pelox::window {
namespace {

constexpr int HeldLookMs = 200;

} // namespace

Gather::Gather(int momentMs, int atMostEveryMs, std::function<void()> handle)
    : momentMs_(momentMs), atMostEveryMs_(atMostEveryMs), handle_(std::move(handle)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (holds_ > 0) {
            // a look again once the hold may be over, never at once: a hold lasts a while
            timer_.start(std::max(momentMs_, HeldLookMs));
            return;
        }
        handle_();
    });
}

void Gather::changed() {
    if (timer_.isActive())
        return;
    int wait = momentMs_;
    if (sinceHandled_.isValid())
        wait = std::max(wait, atMostEveryMs_ - static_cast<int>(sinceHandled_.elapsed()));
    if (wait <= 0 && holds_ == 0) {
        handle_(); // nothing to wait for: a timer would only cost a turn of the loop
        return;
    }
    timer_.start(wait);
}

void Gather::handling() {
    timer_.stop();
    sinceHandled_.start();
}

} // namespace pelox::window
