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

// Where the paths of line start: an absolute path at the start or after a blank or a quote.
std::vector<qsizetype> pathStarts(const QString& line) {
    std::vector<qsizetype> starts;
    for (qsizetype at = 0; at < line.size(); ++at) {
        const bool afterGap = at == 0 || line[at - 1] == u' ' || line[at - 1] == u'"' ||
                              line[at - 1] == u'\'' || line[at - 1] == u'(';
        if (afterGap && platform::isAbsolutePath(bytesOfText(line.mid(at, 3))))
            starts.push_back(at);
    }
    return starts;
}

QString block(const QString& text, bool unbroken) {
    const QString body = text.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped();
    return unbroken
               ? QStringLiteral("<div style=\"white-space:pre\">") + body + QStringLiteral("</div>")
               : QStringLiteral("<div>") + body + QStringLiteral("</div>");
}

QString lineBlocks(const QString& line) {
    const std::vector<qsizetype> starts = pathStarts(line);
    if (starts.empty())
        return block(line, false);
    if (line.size() <= ShortLine)
        return block(line, true);
    QString blocks;
    if (const QString before = line.left(starts.front()).trimmed(); !before.isEmpty())
        blocks += block(before, false);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : line.size();
        blocks += block(line.mid(starts[i], end - starts[i]).trimmed(), true);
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
