/*
 * Hangs an event notifier on parent as its child; the notifier is also the connection's context,
 * so both go with parent.
 */
#include "window/handle_watch.h"

#include <QWinEventNotifier>

namespace pelox::window {

void watchHandle(QObject& parent, std::intptr_t handle, std::function<void()> ready) {
    if (handle == -1)
        return;
    auto* notifier = new QWinEventNotifier(reinterpret_cast<Qt::HANDLE>(handle), &parent);
    QObject::connect(notifier, &QWinEventNotifier::activated, notifier, std::move(ready));
}

} // namespace pelox::window
