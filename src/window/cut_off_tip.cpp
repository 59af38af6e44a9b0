/*
 * Measures the text in the widget's own font; a text exactly as wide as the room counts as
 * fitting.
 */
#include "window/cut_off_tip.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace pelox::window {

bool showWhenCutOff(QHelpEvent& event, QWidget& widget, const QString& text, int room) {
    if (widget.fontMetrics().horizontalAdvance(text) > room)
        QToolTip::showText(event.globalPos(), text, &widget);
    else
        QToolTip::hideText();
    event.accept();
    return true;
}

} // namespace pelox::window
