#pragma once

#include <QRect>
#include <QSize>

namespace pelox::window {

// Where a window of the layout's size goes on a screen whose free area is room. When it fits,
// at its place, moved onto the room where it would stand over an edge. When it does not, it
// scrolls: at the room's top left, as large as the layout and the scroll bars it then needs
// (each scrollBar wide), never larger than the room.
QRect fitOnScreen(QSize layout, QPoint place, const QRect& room, int scrollBar);

// Where a window of size at place stands on room: moved onto it where it would stand over an
// edge, at the room's top or left where it is taller or wider than the room.
QPoint placeOnScreen(QSize size, QPoint place, const QRect& room);

} // namespace pelox::window
