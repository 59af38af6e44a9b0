/*
 * Makes Enter click buttons and draws the mark over the focused control. Both work through event
 * filters: one stays on each button given to clickOnEnter, the other moves to whichever control
 * inside the area takes the focus. Changes of focus, position, size or visibility end in place(),
 * which hides the mark or fits it again.
 */
#include "window/keyboard.h"

#include "window/accessibility.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace pelox::window {
namespace {

class EnterClicks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (!isEnter(key))
            return QObject::eventFilter(watched, event);
        if (!key.isAutoRepeat()) // a key held down is one press, as Space is
            static_cast<QAbstractButton*>(watched)->click();
        // Repeats are swallowed too, so a held Enter goes no further than this filter.
        return true;
    }
};

} // namespace

bool isEnter(const QKeyEvent& event) {
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that bit is masked off first; Shift+Enter
    // still fails.
    return enter && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void clickOnEnter(QAbstractButton& button) {
    // The button owns its filter, so the two go together.
    button.installEventFilter(new EnterClicks(&button));
}

FocusMark::FocusMark(QWidget& area) : QWidget(&area), area_(area) {
    setObjectName(QStringLiteral("focusMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hideFromAccessibility(*this);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { markFocus(now); });
}

void FocusMark::markFocus(QWidget* focused) {
    // The filter leaves the old control first, or its moves would go on calling place().
    if (target_)
        target_->removeEventFilter(this);
    target_ = focused && area_.isAncestorOf(focused) ? focused : nullptr;
    if (target_)
        target_->installEventFilter(this);
    place();
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        place();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusMark::place() {
    if (!target_ || !target_->isVisible()) {
        hide();
        return;
    }
    // The target may sit several widgets deep, so its corner is mapped into the area's
    // coordinates.
    setGeometry(QRect(target_->mapTo(&area_, QPoint(0, 0)), target_->size()));
    // Only a ring is left of the widget: over a 100 by 20 control, a 94 by 14 hole stays open.
    setMask(QRegion(rect()) - QRegion(rect().adjusted(FocusMarkWidth, FocusMarkWidth,
                                                      -FocusMarkWidth, -FocusMarkWidth)));
    raise();
    show();
    update();
}

void FocusMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect outside = rect();
    const QRect yellow = outside.adjusted(1, 1, -1, -1); // inside a black edge one pixel wide
    const QRect inside =
        outside.adjusted(FocusMarkWidth, FocusMarkWidth, -FocusMarkWidth, -FocusMarkWidth);
    painter.setClipRegion(QRegion(outside) - QRegion(yellow));
    painter.fillRect(outside, Qt::black);
    painter.setClipRegion(QRegion(yellow) - QRegion(inside));
    painter.fillRect(outside, QColor(0xFF, 0xFF, 0x00));
}

} // namespace pelox::window
