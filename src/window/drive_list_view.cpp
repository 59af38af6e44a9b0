#include "window/drive_list_view.h"

#include "window/report.h"

#include <QPointer>
#include <QSignalBlocker>

namespace pelox::window {

DriveListView::DriveListView(DriveList& control, QWidget* parent)
    : QComboBox(parent), control_(control) {
    control.updated.connect([view = QPointer(this)] {
        if (view)
            view->showControl();
    });
    connect(this, &QComboBox::activated, this, [this](int index) {
        guarded("drive list",
                [&] { control_.setDrive(control_.drives().at(static_cast<std::size_t>(index))); });
        showControl();
    });
    showControl();
}

void DriveListView::showControl() {
    const QSignalBlocker blocker(this);
    const std::vector<std::string>& drives = control_.drives();
    bool same = count() == static_cast<int>(drives.size());
    for (int i = 0; same && i < count(); ++i)
        same = itemText(i) == QString::fromStdString(drives[static_cast<std::size_t>(i)]);
    if (!same) {
        clear();
        for (const std::string& drive : drives)
            addItem(QString::fromStdString(drive));
    }
    setCurrentIndex(control_.listIndex());
}

} // namespace pelox::window
