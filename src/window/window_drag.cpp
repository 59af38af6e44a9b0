/*
 * Moves a window by the mouse on the widgets it watches. A left press stores the pointer's offset
 * from the window's position, a move with the button held puts the window at pointer minus offset,
 * and a release ends the drag.
 */
#include "window/window_drag.h"

#include <QMouseEvent>
#include <QWidget>

namespace pelox::window {

WindowDrag::WindowDrag(QWidget& window) : QObject(&window), window_(window) {}

void WindowDrag::watch(QWidget& widget) {
    widget.installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        dragging_ = true;
        // Pressed at (130, 110) with the window at (100, 100), grab_ is (30, 10); a pointer at
        // (150, 115) then moves the window to (120, 105).
        grab_ = mouse->globalPosition().toPoint() - window_.pos();
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!dragging_ || !(mouse->buttons() & Qt::LeftButton))
            break;
        window_.move(mouse->globalPosition().toPoint() - grab_);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!dragging_)
            break;
        dragging_ = false;
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pelox::window
