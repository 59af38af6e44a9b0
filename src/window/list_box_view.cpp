#include "window/list_box_view.h"

#include "window/report.h"

#include <QPointer>
#include <QSignalBlocker>

namespace pelox::window {

ListBoxView::ListBoxView(ListBox& control, QWidget* parent) : QComboBox(parent), control_(control) {
    control.updated.connect([view = QPointer(this)] {
        if (view)
            view->showControl();
    });
    connect(this, &QComboBox::activated, this, [this](int index) {
        guarded("list box " + objectName().toStdString(), [&] { control_.setListIndex(index); });
        showControl();
    });
    showControl();
}

void ListBoxView::showControl() {
    const QSignalBlocker blocker(this);
    const std::vector<std::string>& items = control_.items();
    bool same = count() == control_.listCount();
    for (int i = 0; same && i < count(); ++i)
        same = itemText(i) == QString::fromStdString(items[static_cast<std::size_t>(i)]);
    if (!same) {
        clear();
        for (const std::string& item : items)
            addItem(QString::fromStdString(item));
    }
    setCurrentIndex(control_.listIndex());
    setVisible(control_.visible());
}

} // namespace pelox::window
