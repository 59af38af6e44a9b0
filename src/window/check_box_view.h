#pragma once

#include "controls/controls.h"

#include <QCheckBox>

namespace pelox::window {

// A check box: a click ticks or clears it; greyed is only ever set by the program.
class CheckBoxView : public QCheckBox {
public:
    CheckBoxView(controls::CheckBox& control, QWidget* parent);

    void showControl();

protected:
    bool event(QEvent* event) override; // a tooltip with the whole text when it is cut off

private:
    controls::CheckBox& control_;
};

} // namespace pelox::window
