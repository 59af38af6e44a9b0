#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace pelox::window {

struct FontSpec {
    const char* family;
    QFont::StyleHint kind; // what to fall back on when the family is missing
    double points;
    bool bold = false;
    bool italic = false;
};

// The family when this machine has it, else the default family of the same kind.
QFont makeFont(const FontSpec& wanted);

// The font of controls that name none.
FontSpec defaultFontSpec();

// Background and text colour of a control, for every role its kind paints with.
void setColours(QWidget& widget, const QColor& background, const QColor& text);
void setBackground(QWidget& widget, const QColor& background);
void setTextColour(QWidget& widget, const QColor& text);

} // namespace pelox::window
