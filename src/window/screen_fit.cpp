#include "window/screen_fit.h"

#include <algorithm>

namespace pelox::window {

QRect fitOnScreen(QSize layout, QPoint place, const QRect& room, int scrollBar) {
    if (layout.width() <= room.width() && layout.height() <= room.height())
        return {placeOnScreen(layout, place, room), layout};
    QSize size = layout;
    // a bar along one side takes room from the other; twice, as the second may need the first
    for (int i = 0; i < 2; ++i) {
        if (size.height() > room.height())
            size.setWidth(layout.width() + scrollBar);
        if (size.width() > room.width())
            size.setHeight(layout.height() + scrollBar);
    }
    return {room.topLeft(), size.boundedTo(room.size())};
}

QPoint placeOnScreen(QSize size, QPoint place, const QRect& room) {
    const int x = std::clamp(place.x(), room.left(),
                             std::max(room.left(), room.left() + room.width() - size.width()));
    const int y = std::clamp(place.y(), room.top(),
                             std::max(room.top(), room.top() + room.height() - size.height()));
    return {x, y};
}

} // namespace pelox::window
