#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

namespace pelox::test {

// The user's mouse and keys, sent to a widget as the window system would deliver them.
void click(QWidget& widget, QPoint at);
void click(QWidget& widget); // in the middle
void doubleClick(QWidget& widget, QPoint at);
void press(QWidget& widget, QPoint at);
void dragTo(QWidget& widget, QPoint at); // the left button held
void release(QWidget& widget, QPoint at);
void keyClick(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void typeText(QWidget& widget, const QString& text);

} // namespace pelox::test
