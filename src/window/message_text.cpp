#include "window/message_text.h"

#include "platform/process.h"
#include "window/byte_text.h"

#include <QStringList>
#include <vector>

namespace pelox::window {
namespace {

// Longer lines than these would make the box wider than it is high, or taller than a screen.
constexpr qsizetype ShortLine = 60;
constexpr qsizetype MostLines = 20;
// A path longer than this would make the box wider than a screen: it may break, at its folders.
constexpr qsizetype LongPath = 100;

bool opensPath(QChar c) {
    return c == u'"' || c == u'\'' || c == u'(';
}

// Where the paths of line start: an absolute path at the start or after a blank, with the quote
// that opens it.
std::vector<qsizetype> pathStarts(const QString& line) {
    std::vector<qsizetype> starts;
    for (qsizetype at = 0; at < line.size(); ++at) {
        const bool opened = at > 0 && opensPath(line[at - 1]);
        const qsizetype start = opened ? at - 1 : at;
        if ((start == 0 || line[start - 1] == u' ') &&
            platform::isAbsolutePath(bytesOfText(line.mid(at, 3))))
            starts.push_back(start);
    }
    return starts;
}

// A line of its own; its blanks are kept, as the emulator's indented lines need.
QString block(const QString& text, bool unbroken) {
    qsizetype indent = 0;
    while (indent < text.size() && text[indent] == u' ')
        ++indent;
    const QString body = text.isEmpty() ? QStringLiteral("&nbsp;")
                                        : QStringLiteral("&nbsp;").repeated(indent) +
                                              text.mid(indent).toHtmlEscaped();
    return (unbroken ? QStringLiteral("<div style=\"white-space:pre\">")
                     : QStringLiteral("<div style=\"white-space:pre-wrap\">")) +
           body + QStringLiteral("</div>");
}

QString lineBlocks(const QString& line) {
    const std::vector<qsizetype> starts = pathStarts(line);
    if (starts.empty())
        return block(line, false);
    if (line.size() <= ShortLine)
        return block(line, true);
    QString blocks;
    QString before = line.left(starts.front()); // its indent kept, the blank before the path not
    while (before.endsWith(u' '))
        before.chop(1);
    if (!before.trimmed().isEmpty())
        blocks += block(before, false);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : line.size();
        const QString path = line.mid(starts[i], end - starts[i]).trimmed();
        blocks += block(path, path.size() <= LongPath);
    }
    return blocks;
}

} // namespace

BoxText boxText(const std::string& message) {
    QStringList lines = textOfBytes(message).split(u'\n');
    BoxText shown;
    if (lines.size() > MostLines) {
        QStringList kept{lines.front(), QStringLiteral("…")};
        kept += lines.mid(lines.size() - (MostLines - 2));
        lines = kept;
        shown.whole = false;
    }
    for (const QString& line : lines)
        shown.text += lineBlocks(line);
    return shown;
}

} // namespace pelox::window
