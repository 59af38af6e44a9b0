/*
 * Hangs a read notifier on parent as its child; it never closes the descriptor, and fires again
 * until ready() has read what waits.
 */
#include "window/handle_watch.h"

#include <QSocketNotifier>

namespace pelox::window {

void watchHandle(QObject& parent, std::intptr_t handle, std::function<void()> ready) {
    if (handle < 0)
        return;
    auto* notifier =
        new QSocketNotifier(static_cast<qintptr>(handle), QSocketNotifier::Read, &parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, std::move(ready));
}

} // namespace pelox::window
