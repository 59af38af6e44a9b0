/*
 * Shows a check box control and passes clicks on to it. The control holds the value: a click
 * changes it there, and showControl then copies caption, tick and visibility back into the widget.
 */
#include "window/check_box_view.h"

#include "window/byte_text.h"
#include "window/cut_off_tip.h"
#include "window/follow.h"
#include "window/report.h"

#include <QHelpEvent>
#include <QSignalBlocker>
#include <QStyle>

namespace pelox::window {

CheckBoxView::CheckBoxView(controls::CheckBox& control, QWidget* parent)
    : QCheckBox(parent), control_(control) {
    follow(control.updated, this, &CheckBoxView::showControl);
    // A greyed box, like a clear one, becomes ticked: the click toggles the tick alone.
    connect(this, &QCheckBox::clicked, this, [this] {
        // Qt has already changed the widget's own tick here, so the new value is worked out from
        // the control: 1 gives 0, while 0 and 2 give 1.
        guarded("check box " + objectName().toStdString(),
                [&] { control_.setValue(control_.value() == 1 ? 0 : 1); });
        showControl();
    });
    showControl();
}

bool CheckBoxView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QCheckBox::event(event);
    const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
                    style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
    return showWhenCutOff(*static_cast<QHelpEvent*>(event), *this, text(), width() - box);
}

void CheckBoxView::showControl() {
    const QSignalBlocker blocker(this);
    setText(textOfBytes(control_.caption()));
    const int value = control_.value();
    // Setting a partial tick turns tristate on but a later full or clear one does not turn it off,
    // so it is set from the value each time.
    setTristate(value == 2);
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    setVisible(control_.visible());
}

} // namespace pelox::window
