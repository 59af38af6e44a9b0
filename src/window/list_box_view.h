#pragma once

#include "controls/controls.h"

#include <QComboBox>
#include <QPointer>

class QAbstractButton;

namespace pelox::window {

// A one-row list box as a drop-down; with no chosen item (-1) it shows an empty row.
class ListBoxView : public QComboBox {
public:
    ListBoxView(controls::ListBox& control, QWidget* parent);

    void showControl();

    // Reads as the caption of its option's check box, and follows it.
    void nameAfter(controls::CheckBox& caption, QAbstractButton& captionView);

private:
    void showName();

    controls::ListBox& control_;
    QPointer<QAbstractButton> captionView_;
};

} // namespace pelox::window
