#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QKeyEvent;

namespace pelox::window {

// Enter on the main keys or on the keypad, with no other modifier.
bool isEnter(const QKeyEvent& event);

// Enter on a focused button clicks it, as Space does.
void clickOnEnter(QAbstractButton& button);

// How far into the control the mark reaches: one black pixel and two yellow ones.
inline constexpr int FocusMarkWidth = 3;

// The mark around the control inside area that has the keyboard focus: yellow inside a black
// edge, so it shows on the black lists as on the grey face of a button. It is drawn over the
// control, not around it, as neighbouring controls touch; it covers its edge alone, so that a
// list scrolled under it moves its rows instead of painting them all again. It lies in area,
// and scrolls with it.
class FocusMark : public QWidget {
public:
    explicit FocusMark(QWidget& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void markFocus(QWidget* focused);
    void place();

    QWidget& area_;
    QPointer<QWidget> target_;
};

} // namespace pelox::window
