#pragma once

class QWidget;

namespace pelox::window {

// Installs, once, what a screen reader needs beyond Qt's own interfaces: drop-downs named by
// their caption with the chosen item as their value (Qt's own, on Linux, give the item as the
// name), lines read as separators, and containers that leave out what is only drawn.
void installAccessibility();

// Leaves widget out of what a screen reader reads: the shadow copy of a caption would be read
// twice, the focus mark is no control.
void hideFromAccessibility(QWidget& widget);

// Ties a drop-down to the sibling that captions it when that is no QLabel (a label takes a
// buddy): a reader reaches the drop-down from its caption.
void labelWith(QWidget& dropDown, QWidget& caption);

} // namespace pelox::window
