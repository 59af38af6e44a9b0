#include "vaskit/run_log.h"

#include "platform/platform_error.h"
#include "vaskit/failure.h"

#include <cstdio>
#include <ctime>

namespace pelox::vaskit {
namespace {

constexpr std::size_t MaxLineLength = 4096;
constexpr std::string_view CutMark = " [cut]";
constexpr std::size_t RotateAt = 1024 * 1024;

// One line whatever the text holds: control bytes written as \xNN.
std::string oneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        } else {
            line += c;
        }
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
    const std::time_t time = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &time);
#else
    localtime_r(&time, &local);
#endif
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
    std::string line = now() + ' ' + oneLine(text);
    if (line.size() > MaxLineLength) {
        line.resize(MaxLineLength);
        line += CutMark;
    }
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
