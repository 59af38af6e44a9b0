#pragma once

class QMessageBox;

namespace pelox::window {

// Keeps box on its screen, however long its text: a text taller than the screen leaves scrolls
// in the box, so its buttons stay in sight; and the box lies within the screen's free area.
void keepOnScreen(QMessageBox& box);

} // namespace pelox::window
