/*
 * Converts between raw bytes and display text, one front-to-back pass each way. Well-formed UTF-8
 * sequences are decoded whole, and a byte that starts none is carried as one escape unit, which
 * the way back recognises by its range.
 */
#include "window/byte_text.h"

#include "textfiles/utf8.h"

namespace pelox::window {
namespace {

constexpr char16_t EscapeBase = 0xDC00;

} // namespace

QString textOfBytes(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        const std::size_t length = textfiles::utf8SequenceLength(bytes);
        if (length == 0) {
            // A byte 0xE9 that starts no sequence becomes 0xDC00 + 0xE9 = U+DCE9.
            text += QChar(static_cast<char16_t>(EscapeBase + static_cast<unsigned char>(bytes[0])));
            bytes.remove_prefix(1);
        } else {
            text += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(length));
            bytes.remove_prefix(length);
        }
    }
    return text;
}

std::string bytesOfText(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Pairs are tested before escapes, since the low half of a real character can lie in the
        // escape range: U+1F480 is D83D DC80.
        const bool pairs = QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                           QChar::isLowSurrogate(text[i + 1].unicode());
        if (pairs) {
            bytes += text.mid(i, 2).toStdString();
            ++i;
        } else if (unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF) {
            bytes += static_cast<char>(unit - EscapeBase);
        } else {
            bytes += QString(text[i]).toStdString();
        }
    }
    return bytes;
}

} // namespace pelox::window
