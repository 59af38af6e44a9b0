#pragma once

#include <QColor>
#include <QLine>
#include <QWidget>

namespace pelox::window {

// A line drawn on its container: a widget just big enough to hold it, deaf to the mouse so a
// press goes to the background beneath.
class LineView : public QWidget {
public:
    // from and to in the parent's pixels; width in pixels
    LineView(QWidget* parent, QPoint from, QPoint to, int width, QColor colour);

    QLine line() const { return line_; }
    int lineWidth() const { return width_; }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLine line_;
    int width_;
    QColor colour_;
};

} // namespace pelox::window
