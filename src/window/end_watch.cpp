#include "window/end_watch.h"

#include "platform/end_requests.h"
#include "window/handle_watch.h"
#include "window/pelox_window.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace pelox::window {

void watchEnds(Pelox& window) {
    watchHandle(window, platform::endRequestHandle(), [&window] {
        if (platform::takeEndRequests())
            window.closeAsAsked();
    });
    // a save, not a close: the logout may still be cancelled, and the user then works on
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.saveForSession(); });
}

} // namespace pelox::window
