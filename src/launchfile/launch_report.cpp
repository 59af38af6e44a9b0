/*
 * Writes the launcher's report and turns a received one into the message for the user. reportText
 * puts the word on the first line and the reason after it, cut to fit the limit; reportMessage
 * splits at the first line end and compares the word with the same table, so the two sides agree
 * on its spelling. Received text passes through shown before it reaches a message.
 */
#include "launchfile/launch_report.h"

#include "textfiles/utf8.h"

#include <array>
#include <cstdio>
#include <utility>

namespace pelox::launchfile {
namespace {

constexpr std::array<std::pair<LaunchWord, std::string_view>, 3> Words = {{
    {LaunchWord::Running, "running"},
    {LaunchWord::NothingRun, "nothing run"},
    {LaunchWord::EndedAtOnce, "ended at once"},
}};

std::string_view wordText(LaunchWord word) {
    for (const auto& [known, text] : Words)
        if (known == word)
            return text;
    // A word without a row in the table gives an empty first line, which reportMessage takes for
    // an unknown report.
    return {};
}

// A cut never splits a UTF-8 sequence: its start is where the cut falls back to.
std::size_t cutAt(std::string_view text, std::size_t at) {
    // Reads text[at], so at must lie inside the text. For the bytes 61 C3 A9 and a cut at 2, A9
    // continues a sequence, so the cut falls back to 1.
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

std::string shown(std::string_view bytes) {
    std::string text;
    while (!bytes.empty()) {
        const auto byte = static_cast<unsigned char>(bytes.front());
        const std::size_t length = textfiles::utf8SequenceLength(bytes);
        if (length > 1 || byte == '\n' || (length == 1 && byte >= 0x20 && byte != 0x7F)) {
            text += bytes.substr(0, length);
            bytes.remove_prefix(length);
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        text += escaped;
        // Only one byte goes, so that the bytes after it are judged afresh and may start a
        // sequence of their own.
        bytes.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

std::string_view withoutCutCharacter(std::string_view text) {
    std::size_t lead = text.size();
    // Steps back over continuation bytes to the lead byte. For 61 E2 82 it stops at E2, which
    // wants three bytes where two are left, so only 61 is kept.
    while (lead > 0 && text.size() - lead < 4 &&
           (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return text;
    --lead; // the byte a sequence would start with
    const auto first = static_cast<unsigned char>(text[lead]);
    const std::size_t wanted = first >= 0xF5   ? 1 // no lead byte: shown as it is
                               : first >= 0xF0 ? 4
                               : first >= 0xE0 ? 3
                               : first >= 0xC0 ? 2
                                               : 1;
    return text.size() - lead < wanted ? text.substr(0, lead) : text;
}

std::string reportText(LaunchWord word, std::string_view reason) {
    std::string text(wordText(word));
    text += '\n';
    if (text.size() + reason.size() <= ReportLimit)
        return text += reason;
    // Reached only when the reason is longer than the room, as cutAt needs. With "nothing run" and
    // its line end, 4096 - 12 - 6 leaves 4078 bytes.
    const std::size_t room = ReportLimit - text.size() - CutMark.size();
    text += reason.substr(0, cutAt(reason, room));
    return text += CutMark;
}

std::optional<std::string> reportMessage(std::string_view received, bool cut) {
    if (received.empty())
        return "the launcher ended without saying why";
    // Done before shown, which would otherwise write the half character out as \xNN.
    if (cut)
        received = withoutCutCharacter(received);
    const std::string mark = cut ? std::string(CutMark) : std::string();
    const std::size_t lineEnd = received.find('\n');
    const std::string_view word = received.substr(0, lineEnd);
    const std::string_view reason =
        lineEnd == std::string_view::npos ? std::string_view() : received.substr(lineEnd + 1);
    // A running report with a reason, or a cut one, is not taken as success: it falls through to
    // the last return and is quoted whole.
    if (word == wordText(LaunchWord::Running) && reason.empty() && !cut)
        return std::nullopt;
    if (word == wordText(LaunchWord::NothingRun))
        return "cannot launch: " + shown(reason) + mark;
    if (word == wordText(LaunchWord::EndedAtOnce))
        return "launched, but " + shown(reason) + mark;
    return "cannot launch: the launcher said " + shown(received) + mark;
}

} // namespace pelox::launchfile
