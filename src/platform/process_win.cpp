#include "platform/process.h"

#include "platform/folders.h"
#include "platform/internal.h"
#include "platform/platform_error.h"
#include "platform/windows_reason.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <process.h>
#include <windows.h>

namespace pelox::platform {

const char PathListSeparator = ';';

namespace {

// The C runtime joins _spawnv's arguments with blanks; each is quoted by its parsing rules so
// it comes back as one argument: backslashes double only before a quote.
std::string quoteArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

} // namespace

bool isAbsolutePath(const std::string& path) {
    return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
           path.starts_with("\\\\");
}

bool isExecutableFile(const std::string& path) {
    return isFile(path);
}

std::string programFolder() {
    char buffer[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    return folderOf(std::string(buffer, length));
}

int startDetached(const std::string& program, const std::string& workingFolder) {
    if (!isExecutableFile(program))
        throw PlatformError(program + " is not an executable program");
    // A console of its own, so the show flag has a window to maximise and bring to the front.
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMAXIMIZED;
    PROCESS_INFORMATION started{};
    std::string commandLine = quoteArgument(program);
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, nullptr,
                        workingFolder.c_str(), &startup, &started))
        throw PlatformError("could not start " + program + ": " + windowsReason(GetLastError()));
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return -1;
}

// No exec here: the program runs as a child, and its status becomes this process's.
void runInPlace(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& workingFolder,
                const std::vector<std::pair<std::string, std::string>>& environment,
                const std::function<void()>& started) {
    for (const auto& [name, value] : environment)
        _putenv_s(name.c_str(), value.c_str());
    std::vector<std::string> quoted{quoteArgument(program)};
    for (const std::string& argument : arguments)
        quoted.push_back(quoteArgument(argument));
    const std::vector<char*> argv = argumentVector(quoted);
    if (_chdir(workingFolder.c_str()) != 0)
        throw PlatformError("cannot change to the folder " + workingFolder + ": " +
                            std::strerror(errno));
    const intptr_t handle = _spawnv(_P_NOWAIT, program.c_str(), argv.data());
    if (handle == -1)
        throw PlatformError("cannot run " + program + ": " + std::strerror(errno));
    started();
    int status = 0;
    _cwait(&status, handle, 0);
    std::exit(status);
}

int runAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> quoted{quoteArgument(program)};
    for (const std::string& argument : arguments)
        quoted.push_back(quoteArgument(argument));
    const std::vector<char*> argv = argumentVector(quoted);
    const intptr_t status = _spawnv(_P_WAIT, program.c_str(), argv.data());
    if (status == -1)
        throw PlatformError("cannot run " + program + ": " + std::strerror(errno));
    return static_cast<int>(status);
}

} // namespace pelox::platform
