#pragma once

#include <QPoint>
#include <QRect>
#include <cmath>

namespace pelox::window {

// Places and sizes are kept in twips (1/1440 inch) as the layout tables give them; 15 twips make
// a pixel at 96 dpi, and the screen's logical dpi scales that.
class Twips {
public:
    Twips(double dpiX, double dpiY) : dpiX_(dpiX), dpiY_(dpiY) {}

    int x(int twips) const { return static_cast<int>(std::lround(twips * dpiX_ / 1440.0)); }
    int y(int twips) const { return static_cast<int>(std::lround(twips * dpiY_ / 1440.0)); }
    QPoint point(int x, int y) const { return {this->x(x), this->y(y)}; }
    QRect rect(int x, int y, int width, int height) const {
        return {this->x(x), this->y(y), this->x(width), this->y(height)};
    }

private:
    double dpiX_;
    double dpiY_;
};

} // namespace pelox::window
