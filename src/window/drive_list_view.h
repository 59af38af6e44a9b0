#pragma once

#include "controls/controls.h"

#include <QComboBox>

namespace pelox::window {

// The drive list as a drop-down of the drives (the volumes' root folders without drive letters).
class DriveListView : public QComboBox {
public:
    DriveListView(controls::DriveList& control, QWidget* parent);

    void showControl();

private:
    controls::DriveList& control_;
};

} // namespace pelox::window
