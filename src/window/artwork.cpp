/*
 * Paints the program's icon, its mouse cursor and two folder pictures in code, so no image files
 * are loaded. Each picture starts as a transparent square and is built up from back to front,
 * later shapes covering earlier ones, so the order of the drawing calls matters.
 */
#include "window/artwork.h"

#include <QPainter>
#include <QPainterPath>

namespace pelox::window {
namespace {

// A new QPixmap holds undefined pixels, so it must be filled before anything is drawn on it.
QPixmap blank(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

// Drawn on a 32-unit grid and scaled to the size asked for.
QPixmap iconPixmap(int size) {
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The divisor is a double: for size 16 the factor is 0.5, where whole numbers would give 0.
    // Pen widths scale as well.
    painter.scale(size / 32.0, size / 32.0);

    // The 1-unit pen is centred on the edge, so the square covers 0.5 to 31.5 and is not clipped.
    painter.setPen(QPen(QColor(0x00, 0x00, 0x60), 1));
    painter.setBrush(QColor(0x00, 0x00, 0xFF));
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);

    // the base
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    painter.drawRoundedRect(QRectF(6, 21, 20, 7), 2, 2);
    painter.setBrush(QColor(0xFF, 0xFF, 0x00));
    painter.drawEllipse(QRectF(20, 23, 3, 3));
    // the stick, leaning
    painter.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 3, Qt::SolidLine, Qt::RoundCap));
    // The lower end starts inside the base; the ball, drawn next, covers the upper end.
    painter.drawLine(QPointF(15, 23), QPointF(12, 11));
    // the ball
    painter.setPen(QPen(QColor(0x60, 0x00, 0x00), 1));
    painter.setBrush(QColor(0xFF, 0x00, 0x00));
    painter.drawEllipse(QRectF(7.5, 4.5, 9, 9));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xA0, 0xA0));
    painter.drawEllipse(QRectF(9.5, 6.5, 3, 3));
    return pixmap;
}

namespace {

// A folder on a 16-unit grid: the back with its tab, then the front, flat or tilted open.
QPixmap folderPixmap(int size, bool open) {
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(QPen(QColor(0x80, 0x60, 0x00), 0.8));

    QPainterPath back;
    back.moveTo(1, 3);
    back.lineTo(6, 3);
    back.lineTo(7, 4.5);
    back.lineTo(14, 4.5);
    back.lineTo(14, 13);
    back.lineTo(1, 13);
    back.closeSubpath();
    painter.setBrush(QColor(0xC0, 0xA0, 0x00));
    painter.drawPath(back);

    // Both fronts are 12 to 13 units wide and share the lower left corner. The open one moves its
    // top edge 2.5 units right of its bottom edge, which uncovers part of the back.
    QPainterPath front;
    if (open) {
        front.moveTo(3.5, 7);
        front.lineTo(15.5, 7);
        front.lineTo(13, 13);
        front.lineTo(1, 13);
    } else {
        front.moveTo(1, 6);
        front.lineTo(14, 6);
        front.lineTo(14, 13);
        front.lineTo(1, 13);
    }
    front.closeSubpath();
    painter.setBrush(QColor(0xFF, 0xE0, 0x40));
    painter.drawPath(front);
    return pixmap;
}

} // namespace

QIcon peloxIcon() {
    QIcon icon;
    // Each size is drawn afresh, which keeps edges sharper than scaling one bitmap.
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(iconPixmap(size));
    return icon;
}

QCursor peloxCursor() {
    QPixmap pixmap = blank(32);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 19);
    arrow.lineTo(5.5, 15);
    arrow.lineTo(9, 23);
    arrow.lineTo(12, 21.5);
    arrow.lineTo(8.5, 14);
    arrow.lineTo(14.5, 14);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0x00, 0xFF, 0x00));
    painter.drawPath(arrow);
    // Painting must be finished before the pixmap is handed to QCursor.
    painter.end();
    // The hot spot (1, 1) is the arrow's tip, where its path starts; move both together.
    return QCursor(pixmap, 1, 1);
}

QPixmap openFolderPixmap(int size) {
    return folderPixmap(size, true);
}

QPixmap closedFolderPixmap(int size) {
    return folderPixmap(size, false);
}

} // namespace pelox::window
