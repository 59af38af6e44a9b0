#pragma once

#include "controls/controls.h"

#include <QPointer>

namespace pelox::window {

// Runs show on view at every raise of event, as long as the widget lives: the controls outlive
// the widgets that show them.
template <typename View, typename Owner>
void follow(controls::Event& event, View* view, void (Owner::*show)()) {
    event.connect([guard = QPointer<View>(view), show] {
        if (guard)
            (guard.data()->*show)();
    });
}

} // namespace pelox::window
