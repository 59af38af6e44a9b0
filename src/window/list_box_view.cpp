/*
 * Shows a list box control as a drop-down and hands the user's choice back to it; what is shown is
 * read from the control.
 */
#include "window/list_box_view.h"

#include "window/combo_items.h"
#include "window/follow.h"
#include "window/report.h"

#include <QSignalBlocker>

namespace pelox::window {

ListBoxView::ListBoxView(controls::ListBox& control, QWidget* parent)
    : QComboBox(parent), control_(control) {
    follow(control.updated, this, &ListBoxView::showControl);
    connect(this, &QComboBox::activated, this, [this](int index) {
        guarded("list box " + objectName().toStdString(), [&] { control_.setListIndex(index); });
        // Read back even when the control did not take the choice, so the drop-down matches it.
        showControl();
    });
    showControl();
}

void ListBoxView::showControl() {
    const QSignalBlocker blocker(this);
    showItems(*this, control_.items());
    setCurrentIndex(control_.listIndex());
    setVisible(control_.visible());
}

} // namespace pelox::window
