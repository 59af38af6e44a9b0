#pragma once

#include <QPoint>
#include <QString>
#include <Qt>
#include <string>

class QMessageBox;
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

// What a message box says, as the user reads it: its rich text as plain text.
std::string shownText(const QMessageBox& box);

// The message box of window's own that is shown, or nullptr when none is.
QMessageBox* shownMessage(const QWidget& window);

} // namespace pelox::test
