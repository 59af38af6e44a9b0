#include "vaskit/run_log.h"

#include "vaskit/failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace pelox::vaskit {
namespace {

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

void prepareTempFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw Failure("cannot create the temporary folder " + folder + ": " + error.message());
    if (!std::filesystem::is_directory(folder, error))
        throw Failure("the temporary folder " + folder + " is not a folder");
}

std::string appendLog(const std::string& folder, const std::string& text) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = (std::filesystem::path(folder) / "vaskit.log").string();
    std::ofstream log(path, std::ios::binary | std::ios::app);
    if (log)
        log << now() << ' ' << oneLine(text) << '\n';
    log.flush();
    if (!log)
        return "cannot write " + path + ": " + std::strerror(errno);
    return {};
}

std::string describeRun(const RunPlan& plan) {
    std::string text = "running " + quoted(plan.program);
    for (const std::string& argument : plan.arguments)
        text += " " + quoted(argument);
    return text + " in " + quoted(plan.workingFolder);
}

} // namespace pelox::vaskit
