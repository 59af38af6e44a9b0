/*
 * Shows the drives in a drop-down and hands the user's pick to the control by its index in the
 * drive list.
 */
#include "window/drive_list_view.h"

#include "window/combo_items.h"
#include "window/follow.h"
#include "window/report.h"

#include <QSignalBlocker>

namespace pelox::window {

DriveListView::DriveListView(controls::DriveList& control, QWidget* parent)
    : QComboBox(parent), control_(control) {
    follow(control.updated, this, &DriveListView::showControl);
    connect(this, &QComboBox::activated, this, [this](int index) {
        guarded("drive list",
                [&] { control_.setDrive(control_.drives().at(static_cast<std::size_t>(index))); });
        // The box has already moved to the picked row; this puts it back on the control's drive.
        showControl();
    });
    showControl();
}

void DriveListView::showControl() {
    const QSignalBlocker blocker(this);
    // Rows come before the index, as a refill resets it.
    showItems(*this, control_.drives());
    setCurrentIndex(control_.listIndex());
}

} // namespace pelox::window
