#include "window/check_box_view.h"

#include "window/follow.h"
#include "window/report.h"

#include <QSignalBlocker>

namespace pelox::window {

CheckBoxView::CheckBoxView(controls::CheckBox& control, QWidget* parent)
    : QCheckBox(parent), control_(control) {
    follow(control.updated, this, &CheckBoxView::showControl);
    // A greyed box, like a clear one, becomes ticked: the click toggles the tick alone.
    connect(this, &QCheckBox::clicked, this, [this] {
        guarded("check box " + objectName().toStdString(),
                [&] { control_.setValue(control_.value() == 1 ? 0 : 1); });
        showControl();
    });
    showControl();
}

void CheckBoxView::showControl() {
    const QSignalBlocker blocker(this);
    setText(QString::fromStdString(control_.caption()));
    const int value = control_.value();
    setTristate(value == 2);
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    setVisible(control_.visible());
}

} // namespace pelox::window
