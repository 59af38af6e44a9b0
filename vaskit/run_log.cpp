#include "vaskit/run_log.h"

#include "launchfile/launch_report.h"
#include "platform/clock.h"
#include "platform/platform_error.h"
#include "vaskit/failure.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace pelox::vaskit {
namespace {

constexpr std::size_t MaxLineLength = 4096;
using launchfile::CutMark;
constexpr std::size_t RotateAt = 1024 * 1024;

// One line whatever the text holds: control bytes written as \xNN. Past limit bytes it is cut,
// never inside an escape or a character, and marked so.
std::string oneLine(const std::string& text, std::size_t limit) {
    std::string line;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        char piece[8] = {c, '\0'};
        if (byte < 0x20 || byte == 0x7F)
            std::snprintf(piece, sizeof piece, "\\x%02X", byte);
        if (line.size() + std::strlen(piece) > limit) {
            line.resize(launchfile::withoutCutCharacter(line).size());
            return line += CutMark;
        }
        line += piece;
    }
    return line;
}

std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (const char c : text) {
        result += c;
        if (c == '"')
            result += '"';
    }
    return result + "\"";
}

std::string now() {
    const std::tm local = platform::localTime(std::time(nullptr));
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

platform::PrivateFolder prepareTempFolder(const std::string& folder) {
    try {
        return platform::PrivateFolder(folder);
    } catch (const platform::PlatformError& error) {
        throw Failure(error.what()); // the system's reason, as the launcher's own
    }
}

void appendLog(const platform::PrivateFolder& folder, const std::string& text) {
    std::string line = now() + ' ';
    line += oneLine(text, MaxLineLength - line.size());
    try {
        folder.appendLine("vaskit.log", line, RotateAt);
    } catch (const platform::PlatformError& error) {
        throw Failure(error.what()); // the system's reason, as the launcher's own
    }
}

std::string describeRun(const RunPlan& plan) {
    std::string text = "running ";
    text += quoted(plan.program);
    for (const std::string& argument : plan.arguments) {
        text += ' ';
        text += quoted(argument);
    }
    text += " in ";
    text += quoted(plan.workingFolder);
    return text;
}

} // namespace pelox::vaskit
