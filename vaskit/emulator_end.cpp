#include "vaskit/emulator_end.h"

#include <algorithm>
#include <cstdio>

namespace pelox::vaskit {
namespace {

// The kept bytes begin inside a line unless what came before them ended one.
void keep(std::string& kept, bool& cut, std::string_view bytes, std::size_t limit) {
    if (bytes.size() >= limit) {
        const std::size_t from = bytes.size() - limit;
        if (from > 0)
            cut = bytes[from - 1] != '\n';
        else if (!kept.empty())
            cut = kept.back() != '\n';
        kept.assign(bytes.substr(from));
        return;
    }
    kept += bytes;
    if (kept.size() > limit) {
        const std::size_t dropped = kept.size() - limit;
        cut = kept[dropped - 1] != '\n';
        kept.erase(0, dropped);
    }
}

// The end of kept within room, from the start of a line where one starts in it.
std::string tail(const std::string& kept, bool cut, std::size_t room) {
    std::size_t start = kept.size() > room ? kept.size() - room : 0;
    const bool whole = start == 0 ? !cut : kept[start - 1] == '\n';
    if (!whole) {
        // a line end before the last byte: what follows it is whole
        if (const std::size_t at = kept.find('\n', start);
            at != std::string::npos && at + 1 < kept.size())
            start = at + 1;
    }
    return kept.substr(start);
}

// Exit codes of Windows' own failures read as the hexadecimal numbers they are known by.
std::string codeText(int code) {
    if (code >= 0 && code <= 0xFFFF)
        return std::to_string(code);
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

} // namespace

void LastLines::add(platform::OutputStream stream, std::string_view bytes) {
    Kept& kept = stream == platform::OutputStream::Error ? error_ : output_;
    keep(kept.bytes, kept.cut, bytes, limit_);
}

std::string LastLines::text(std::size_t room) const {
    // standard error's take what they need, but half the room stays for standard output's
    const std::size_t outputShare = std::min(output_.bytes.size(), room / 2);
    std::string text = tail(error_.bytes, error_.cut, room - outputShare);
    if (!text.empty() && text.back() != '\n' && text.size() < room && !output_.bytes.empty())
        text += '\n';
    if (text.size() < room)
        text += tail(output_.bytes, output_.cut, room - text.size());
    return text;
}

EndWords describeEnd(const std::string& name, const platform::ProgramEnd& end,
                     const LastLines& lines) {
    const bool failed = end.bySignal || end.number != 0;
    const bool atOnce = failed && !end.asked && end.ran < EarlyEnd;
    std::string headline = name;
    if (end.bySignal)
        headline += " was ended by signal " + std::to_string(end.number);
    else
        headline +=
            (atOnce ? " ended at once with code " : " ended with code ") + codeText(end.number);
    if (end.asked)
        headline += ", asked to end";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, " after %.1f s",
                  static_cast<double>(end.ran.count()) / 1000.0);
    EndWords words{headline + seconds, {}};
    if (!atOnce)
        return words;
    // the reason fits the report whole: the lines take what the words leave
    const std::string intro = ". Its last lines:\n";
    const std::size_t room = launchfile::ReportLimit - 32 - headline.size() - intro.size();
    std::string said = lines.text(room > launchfile::ReportLimit ? 0 : room);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r'))
        said.pop_back();
    const std::string rest = said.empty() ? std::string(", saying nothing.") : intro + said;
    words.reason = headline + rest;
    words.logLine += rest;
    return words;
}

std::string droppedLine(const std::string& name, platform::OutputStream stream, std::size_t bytes) {
    const char* output =
        stream == platform::OutputStream::Output ? "standard output" : "standard error";
    return "dropped " + std::to_string(bytes) + " bytes that " + name + " wrote on its " + output +
           ": the launcher's own " + output + " did not take them";
}

} // namespace pelox::vaskit
