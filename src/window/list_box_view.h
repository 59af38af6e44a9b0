#pragma once

#include "controls/controls.h"

#include <QComboBox>

namespace pelox::window {

// A one-row list box as a drop-down; with no chosen item (-1) it shows an empty row.
class ListBoxView : public QComboBox {
public:
    ListBoxView(controls::ListBox& control, QWidget* parent);

    void showControl();

private:
    controls::ListBox& control_;
};

} // namespace pelox::window
