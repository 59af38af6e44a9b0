#include "window/look.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QWidget>
#include <map>
#include <string>
#include <utility>

namespace pelox::window {
namespace {

// Families drawn to the widths of the named ones, so captions fit their places as designed.
QString sameWidthFamily(QFont::StyleHint kind) {
    const bool fixed = kind == QFont::Monospace || kind == QFont::TypeWriter;
    const std::initializer_list<const char*> fixedFamilies = {"Liberation Mono", "Cousine"};
    const std::initializer_list<const char*> serifFamilies = {"Liberation Serif", "Tinos"};
    const std::initializer_list<const char*> sansFamilies = {"Liberation Sans", "Arimo"};
    for (const char* family : fixed                  ? fixedFamilies
                              : kind == QFont::Serif ? serifFamilies
                                                     : sansFamilies) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            return QString::fromLatin1(family);
    }
    return {};
}

QString fallbackFamily(QFont::StyleHint kind) {
    if (const QString family = sameWidthFamily(kind); !family.isEmpty())
        return family;
    if (kind == QFont::Monospace || kind == QFont::TypeWriter) {
        // the system's choice can be a family that is not fixed-pitch at all
        const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (QFontInfo(system).fixedPitch())
            return system.family();
        for (const QString& family : QFontDatabase::families()) {
            if (QFontDatabase::isFixedPitch(family))
                return family;
        }
        return system.family();
    }
    // fontconfig answers the generic name of a kind with this machine's choice for it
    QFont probe(kind == QFont::Serif ? QStringLiteral("serif") : QStringLiteral("sans-serif"));
    probe.setStyleHint(kind);
    return QFontInfo(probe).family();
}

// Asking the font database costs far more than making a font, and every control names one of
// a few: each family is resolved once. A family, not a QFont, is kept, as it outlives the
// application safely.
const QString& resolvedFamily(const char* wanted, QFont::StyleHint kind) {
    static std::map<std::pair<std::string, int>, QString> resolved;
    const auto key = std::pair(std::string(wanted), static_cast<int>(kind));
    auto found = resolved.find(key);
    if (found == resolved.end()) {
        const QString family = QString::fromLatin1(wanted);
        found =
            resolved.emplace(key, QFontDatabase::hasFamily(family) ? family : fallbackFamily(kind))
                .first;
    }
    return found->second;
}

} // namespace

QFont makeFont(const FontSpec& wanted) {
    QFont font(resolvedFamily(wanted.family, wanted.kind));
    font.setStyleHint(wanted.kind);
    font.setPointSizeF(wanted.points);
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    return font;
}

FontSpec defaultFontSpec() {
    return {"MS Sans Serif", QFont::SansSerif, 8.25};
}

void setBackground(QWidget& widget, const QColor& background) {
    QPalette palette = widget.palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        palette.setColor(role, background);
    widget.setPalette(palette);
}

void setTextColour(QWidget& widget, const QColor& text) {
    QPalette palette = widget.palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, text);
    widget.setPalette(palette);
}

void setColours(QWidget& widget, const QColor& background, const QColor& text) {
    setBackground(widget, background);
    setTextColour(widget, text);
}

} // namespace pelox::window
