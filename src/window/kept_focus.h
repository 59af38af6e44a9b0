#pragma once

#include "window/accessibility.h"

#include <QPointer>
#include <QWidget>
#include <vector>

namespace pelox::window {

// Keeps the keyboard focus where the user put it across an operation that hides and shows the
// window's controls (a switch hides every option slot, and Qt hands the focus on as each goes):
// on the same control when it is shown again, else on the nearest one shown in the tab order,
// never on a page button the user was not on. A screen reader is told the focus once, at the end.
// A box the operation opened keeps the focus it took.
class KeptFocus {
public:
    explicit KeptFocus(QWidget& window);
    ~KeptFocus();
    KeptFocus(const KeptFocus&) = delete;
    KeptFocus& operator=(const KeptFocus&) = delete;

private:
    void restore();

    QWidget& window_;
    QPointer<QWidget> focus_;
    std::vector<QPointer<QWidget>> order_; // the tab chain as it was
    QuietFocus quiet_;
};

} // namespace pelox::window
