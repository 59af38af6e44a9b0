#include "window/kept_focus.h"

#include <QApplication>
#include <algorithm>

namespace pelox::window {
namespace {

bool canTakeFocus(const QWidget* widget, const QWidget& window) {
    return widget && widget->isVisibleTo(&window) && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus);
}

// The page buttons turn the options: landing there by chance, Space would turn a page.
bool isPageButton(const QWidget* widget) {
    return widget && (widget->objectName() == QLatin1String("CLinePrev") ||
                      widget->objectName() == QLatin1String("CLineNext"));
}

// The control of window that the focus is in: the focus itself, or the control whose popup (an
// open drop-down) has it. None for a box of the window's own, which keeps the focus it took.
QWidget* controlWithFocus(QWidget* focus, const QWidget& window) {
    while (focus && focus->window() != &window) {
        if (focus->window()->windowType() != Qt::Popup)
            return nullptr;
        focus = focus->window()->parentWidget();
    }
    return focus;
}

} // namespace

KeptFocus::KeptFocus(QWidget& window) : window_(window) {
    QWidget* focus = controlWithFocus(QApplication::focusWidget(), window);
    if (!focus)
        return;
    focus_ = focus;
    for (QWidget* widget = window.nextInFocusChain(); widget && widget != &window;
         widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() & Qt::TabFocus)
            order_.emplace_back(widget);
    }
}

KeptFocus::~KeptFocus() {
    restore();
}

void KeptFocus::restore() {
    if (!focus_)
        return; // nothing had the focus, or the control that had it is gone
    QWidget* now = QApplication::focusWidget();
    if (now == focus_ || (now && now->isVisible() && !controlWithFocus(now, window_)))
        return; // where it was, or in a box the operation opened
    if (canTakeFocus(focus_, window_)) {
        focus_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto at = std::find(order_.begin(), order_.end(), focus_);
    if (at == order_.end())
        return;
    const auto index = static_cast<std::ptrdiff_t>(at - order_.begin());
    const auto size = static_cast<std::ptrdiff_t>(order_.size());
    for (std::ptrdiff_t distance = 1; distance < size; ++distance) {
        for (const std::ptrdiff_t candidate : {index - distance, index + distance}) {
            if (candidate < 0 || candidate >= size)
                continue;
            QWidget* widget = order_[static_cast<std::size_t>(candidate)];
            if (canTakeFocus(widget, window_) && !isPageButton(widget)) {
                widget->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
}

} // namespace pelox::window
