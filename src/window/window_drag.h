#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace pelox::window {

// A window without a border has no title bar to drag it by; this lets the user drag it by the
// widgets it watches (the background, labels, frames). controls::Controls keep their own mouse.
class WindowDrag : public QObject {
public:
    explicit WindowDrag(QWidget& window);

    void watch(QWidget& widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    bool dragging_ = false;
    QPoint grab_; // the pointer's place on the window when the button went down
};

} // namespace pelox::window
