#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace pelox::window {

// Pictures of our own, drawn here rather than loaded, so the program carries no image files.
QIcon peloxIcon();            // a joystick on a blue tile
QPixmap iconPixmap(int size); // the same picture at any size
QCursor peloxCursor();        // a green arrow, its tip the hot spot
QPixmap openFolderPixmap(int size);
QPixmap closedFolderPixmap(int size);

} // namespace pelox::window
