#pragma once

#include <QRect>
#include <QSize>

namespace pelox::window {

// Where a window of the layout's size goes on a screen whose free area is room: at its place
// when it lies there whole, else moved onto the room, and never larger than the room (what
// does not fit then scrolls), at the room's top left when it is larger.
QRect fitOnScreen(QSize layout, QPoint place, const QRect& room);

} // namespace pelox::window
