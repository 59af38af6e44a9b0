#pragma once

#include "controls/controls.h"

#include <QCheckBox>

namespace pelox::window {

// A check box: a click ticks or clears it; greyed is only ever set by the program.
class CheckBoxView : public QCheckBox {
public:
    CheckBoxView(controls::CheckBox& control, QWidget* parent);

    void showControl();

private:
    controls::CheckBox& control_;
};

} // namespace pelox::window
