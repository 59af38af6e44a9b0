#pragma once

#include "window/controls.h"

#include <QLineEdit>

namespace pelox::window {

// A text box: every keystroke goes into the control, so its change event runs as the user types.
class TextBoxView : public QLineEdit {
public:
    TextBoxView(TextBox& control, QWidget* parent);

    void showControl();

private:
    TextBox& control_;
};

} // namespace pelox::window
