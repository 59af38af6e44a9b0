#include "window/screen_fit.h"

#include <algorithm>

namespace pelox::window {

QRect fitOnScreen(QSize layout, QPoint place, const QRect& room) {
    const QSize size = layout.boundedTo(room.size());
    const int x = std::clamp(place.x(), room.left(), room.left() + room.width() - size.width());
    const int y = std::clamp(place.y(), room.top(), room.top() + room.height() - size.height());
    return {QPoint(x, y), size};
}

} // namespace pelox::window
