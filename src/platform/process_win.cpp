#include "platform/process.h"

#include "platform/folders.h"
#include "platform/internal.h"
#include "platform/platform_error.h"
#include "platform/windows_command.h"
#include "platform/windows_reason.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <optional>
#include <windows.h>

namespace pelox::platform {

const char PathListSeparator = ';';

namespace {

// The folder of the system's own cmd.exe, asked of the system, so a cmd.exe in the current
// folder or on PATH never runs a batch file.
std::string systemFolder() {
    wchar_t wide[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(wide, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        throw PlatformError("cannot find the system folder: " + windowsReason(GetLastError()));
    // the ANSI calls below take it in the ANSI code page
    char narrow[MAX_PATH * 4] = {};
    BOOL lossy = FALSE;
    const int size =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, static_cast<int>(length), narrow,
                            sizeof narrow, nullptr, &lossy);
    if (size <= 0 || lossy)
        throw PlatformError("the system folder cannot be named in this code page");
    return std::string(narrow, static_cast<std::size_t>(size));
}

WindowsStart startOf(const std::string& program, const std::vector<std::string>& arguments) {
    WindowsStart start = windowsStart(program, arguments, systemFolder());
    if (!start.refused.empty())
        throw PlatformError("cannot run " + program + ": " + start.refused);
    return start;
}

// Starts what start names in the current folder, sharing the standard streams; its handle.
HANDLE startChild(const std::string& program, WindowsStart& start) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(start.application.c_str(), start.commandLine.data(), nullptr, nullptr, TRUE,
                        0, nullptr, nullptr, &startup, &child))
        throw PlatformError("cannot run " + program + ": " + windowsReason(GetLastError()));
    CloseHandle(child.hThread);
    return child.hProcess;
}

int waitForChild(HANDLE process) {
    WaitForSingleObject(process, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    return static_cast<int>(status);
}

} // namespace

bool isAbsolutePath(const std::string& path) {
    return isWindowsAbsolutePath(path);
}

std::vector<std::string> programNames(const std::string& command) {
    const char* pathext = std::getenv("PATHEXT");
    return windowsProgramNames(command,
                               pathext ? std::optional<std::string_view>(pathext) : std::nullopt);
}

std::vector<std::string> packagedProgramFolders() {
    return {};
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
    WindowsStart start = startOf(program, {});
    if (!CreateProcessA(start.application.c_str(), start.commandLine.data(), nullptr, nullptr,
                        FALSE, CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, nullptr,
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
    WindowsStart start = startOf(program, arguments);
    for (const auto& [name, value] : environment)
        _putenv_s(name.c_str(), value.c_str());
    if (_chdir(workingFolder.c_str()) != 0)
        throw PlatformError("cannot change to the folder " + workingFolder + ": " +
                            std::strerror(errno));
    const HANDLE child = startChild(program, start);
    started();
    std::exit(waitForChild(child));
}

int runAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    WindowsStart start = startOf(program, arguments);
    return waitForChild(startChild(program, start));
}

} // namespace pelox::platform
