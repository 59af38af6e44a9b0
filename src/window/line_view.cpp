/*
 * Draws a straight line as a widget of its own: the constructor sizes it in the parent's pixels,
 * and painting shifts the same end points into the widget's.
 */
#include "window/line_view.h"

#include <QPainter>

namespace pelox::window {

LineView::LineView(QWidget* parent, QPoint from, QPoint to, int width, QColor colour)
    : QWidget(parent), line_(from, to), width_(width), colour_(colour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int reach = width / 2;
    // Width 3 adds one pixel on every side, width 2 only above and left.
    setGeometry(QRect(from, to).normalized().adjusted(-reach, -reach, width - 1 - reach,
                                                      width - 1 - reach));
}

void LineView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(colour_, width_, Qt::SolidLine, Qt::SquareCap));
    const QPoint origin = pos();
    painter.drawLine(line_.p1() - origin, line_.p2() - origin);
}

} // namespace pelox::window
