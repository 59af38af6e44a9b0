/*
 * Keeps a line edit and a text box control showing the same text. A keystroke goes through
 * textEdited into the control as bytes; a change in the control comes back through showControl,
 * which leaves equal text alone, so the two do not chase each other.
 */
#include "window/text_box_view.h"

#include "window/byte_text.h"
#include "window/cut_off_tip.h"
#include "window/follow.h"
#include "window/report.h"

#include <QHelpEvent>
#include <QSignalBlocker>

namespace pelox::window {

TextBoxView::TextBoxView(controls::TextBox& control, QWidget* parent)
    : QLineEdit(parent), control_(control) {
    setReadOnly(control.locked());
    setAlignment(control.alignment() == controls::TextBox::Alignment::Centre ? Qt::AlignCenter
                                                                             : Qt::AlignLeft);
    follow(control.updated, this, &TextBoxView::showControl);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        // When the control throws on the new text, guarded returns false and the line edit goes
        // back to what the control still holds.
        if (!guarded("text box " + objectName().toStdString(),
                     [&] { control_.setText(bytesOfText(text)); }))
            showControl();
    });
    showControl();
}

bool TextBoxView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QLineEdit::event(event);
    const QMargins margins = textMargins() + QMargins(4, 0, 4, 0); // the frame's own
    return showWhenCutOff(*static_cast<QHelpEvent*>(event), *this, text(),
                          contentsRect().marginsRemoved(margins).width());
}

void TextBoxView::showControl() {
    const QString text = textOfBytes(control_.text());
    if (text == this->text())
        return; // the user's own keystroke coming back: the cursor stays where it is
    const QSignalBlocker blocker(this);
    setText(text);
}

} // namespace pelox::window
