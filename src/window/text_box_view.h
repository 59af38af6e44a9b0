#pragma once

#include "controls/controls.h"

#include <QLineEdit>

namespace pelox::window {

// A text box: every keystroke goes into the control, so its change event runs as the user types.
class TextBoxView : public QLineEdit {
public:
    TextBoxView(controls::TextBox& control, QWidget* parent);

    void showControl();

protected:
    bool event(QEvent* event) override; // a tooltip with the whole text when it is cut off

private:
    controls::TextBox& control_;
};

} // namespace pelox::window
