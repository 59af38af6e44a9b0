/*
 * Builds Qt mouse and key events and sends them straight to a widget, so that tests can act as the
 * user, and reads back what a message box shows. The gestures are put together from two helpers,
 * mouse and key. Both use sendEvent, which returns after the widget has handled the event, so a
 * test can check the result at once.
 */
#include "support/widget_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTextDocument>
#include <QWidget>

namespace pelox::test {
namespace {

// held is the state after the event: a press includes the left button, a release no longer does. A
// move changes no button, so it names none.
void mouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget.mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void key(QWidget& widget, QEvent::Type type, int code, Qt::KeyboardModifiers modifiers,
         const QString& text) {
    QKeyEvent event(type, code, modifiers, text);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

void press(QWidget& widget, QPoint at) {
    mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
}

void dragTo(QWidget& widget, QPoint at) {
    mouse(widget, QEvent::MouseMove, at, Qt::LeftButton);
}

void release(QWidget& widget, QPoint at) {
    mouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void click(QWidget& widget, QPoint at) {
    press(widget, at);
    release(widget, at);
}

void click(QWidget& widget) {
    click(widget, widget.rect().center());
}

// The order a window system reports a double click in: the second press comes twice.
void doubleClick(QWidget& widget, QPoint at) {
    click(widget, at);
    press(widget, at);
    mouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    release(widget, at);
}

void keyClick(QWidget& widget, Qt::Key code, Qt::KeyboardModifiers modifiers) {
    key(widget, QEvent::KeyPress, code, modifiers, {});
    key(widget, QEvent::KeyRelease, code, modifiers, {});
}

void typeText(QWidget& widget, const QString& text) {
    for (const QChar c : text) {
        // Qt's key codes for letters are those of the capitals: "a" goes as code 0x41, Qt::Key_A,
        // with the text still "a".
        const int code = c.toUpper().unicode();
        key(widget, QEvent::KeyPress, code, Qt::NoModifier, QString(c));
        key(widget, QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
    }
}

std::string shownText(const QMessageBox& box) {
    QTextDocument document;
    document.setHtml(box.text());
    return document.toPlainText().toStdString();
}

QMessageBox* shownMessage(const QWidget& window) {
    // The search covers all descendants and also finds boxes that are hidden but not yet deleted,
    // hence the visibility test.
    for (QMessageBox* box : window.findChildren<QMessageBox*>(QStringLiteral("message")))
        if (box->isVisible())
            return box;
    return nullptr;
}

} // namespace pelox::test
