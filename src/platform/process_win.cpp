#include "platform/process.h"

#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/internal.h"
#include "platform/own_output.h"
#include "platform/platform_error.h"
#include "platform/windows_command.h"
#include "platform/windows_handle.h"
#include "platform/windows_names.h"
#include "platform/windows_reason.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>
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
    return utf8Of({wide, length});
}

// What CreateProcessW is given: the rules of windows_command.h applied to the UTF-8 names, and
// then turned whole into UTF-16. Every character those rules look at is ASCII, which UTF-16
// keeps as it is, so the quoting holds on the wide string unchanged.
struct WideStart {
    std::wstring application;
    std::wstring commandLine;
};

WideStart startOf(const std::string& program, const std::vector<std::string>& arguments) {
    const WindowsStart start = windowsStart(program, arguments, systemFolder());
    if (!start.refused.empty())
        throw PlatformError("cannot run " + program + ": " + start.refused);
    return {wideOf(start.application), wideOf(start.commandLine)};
}

// A program's working folder is its current folder, which Windows holds to MAX_PATH with room
// for a closing backslash: a longer one is refused here, with the reason, rather than by
// CreateProcessW with "the directory name is invalid".
std::wstring workingFolderOf(const std::string& program, const std::string& folder) {
    std::wstring wide = wideOf(folder);
    if (wide.size() > MaxWorkingFolder)
        throw PlatformError("cannot run " + program + " in the folder " + folder +
                            ": its name is " + std::to_string(wide.size()) +
                            " characters long, and Windows starts no program in a folder of "
                            "more than " +
                            std::to_string(MaxWorkingFolder));
    return wide;
}

// Starts what start names in the current folder, sharing the standard streams; its handle.
HANDLE startChild(const std::string& program, WideStart& start) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(start.application.c_str(), start.commandLine.data(), nullptr, nullptr, TRUE,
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
    const std::optional<std::string> pathext = environmentVariable("PATHEXT");
    return windowsProgramNames(command,
                               pathext ? std::optional<std::string_view>(*pathext) : std::nullopt);
}

std::vector<std::string> packagedProgramFolders() {
    return {};
}

bool isExecutableFile(const std::string& path) {
    return isFile(path);
}

std::string programFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size())
            return folderOf(utf8Of({buffer.data(), length}));
        buffer.resize(buffer.size() * 2); // cut short: asked again with room
    }
}

int startDetached(const std::string& program, const std::string& workingFolder) {
    if (!isExecutableFile(program))
        throw PlatformError(program + " is not an executable program");
    // A console of its own, so the show flag has a window to maximise and bring to the front.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMAXIMIZED;
    PROCESS_INFORMATION started{};
    WideStart start = startOf(program, {});
    const std::wstring folder = workingFolderOf(program, workingFolder);
    if (!CreateProcessW(start.application.c_str(), start.commandLine.data(), nullptr, nullptr,
                        FALSE, CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, nullptr,
                        folder.c_str(), &startup, &started))
        throw PlatformError("could not start " + program + ": " + windowsReason(GetLastError()));
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return -1;
}

namespace {

// One of the program's outputs: a pipe whose end here is read overlapped, so that one wait
// covers the program and both outputs, and whose other end the program gets.
class Relay {
public:
    Relay(HANDLE to, OutputStream stream)
        : stream_(stream),
          to_(
              [to](std::string_view bytes) -> std::size_t {
                  DWORD written = 0;
                  const DWORD size =
                      static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
                  return WriteFile(to, bytes.data(), size, &written, nullptr) ? written : 0;
              },
              RelayBound, RelayPatience) {}
    ~Relay() { close(); }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // Throws PlatformError.
    void open(const std::string& program) {
        static LONG made = 0;
        const std::wstring name = L"\\\\.\\pipe\\pelox-vaskit-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(InterlockedIncrement(&made));
        read_.reset(CreateNamedPipeW(
            name.c_str(),
            PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, 64 * 1024, 0, nullptr));
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        if (read_.valid())
            write_.reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherited, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        event_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!read_.valid() || !write_.valid() || !event_.valid())
            throw PlatformError("cannot run " + program + ": " + windowsReason(GetLastError()));
    }

    HANDLE programEnd() const { return write_.get(); }
    OwnOutput& own() { return to_; }
    // nothing asked for while this process's own output is full
    bool heldBack() const { return open() && !pending_; }
    void closeProgramEnd() { write_.reset(); }
    bool open() const { return read_.valid(); }
    HANDLE event() const { return event_.get(); }

    // Asks for what comes next; what has come already is passed on at once. While this process's
    // own output is full nothing is asked for: the program waits on its pipe.
    void ask(const RunWatch& watch) {
        while (open() && !pending_ && !to_.full()) {
            overlapped_ = OVERLAPPED{};
            overlapped_.hEvent = event_.get();
            DWORD got = 0;
            if (ReadFile(read_.get(), buffer_, sizeof buffer_, &got, &overlapped_)) {
                passOn(watch, got);
            } else if (GetLastError() == ERROR_IO_PENDING) {
                pending_ = true;
            } else {
                read_.reset(); // the end: every writer has closed its end
            }
        }
    }

    // What the read asked for brought, once it has come; false while it has not.
    bool take(const RunWatch& watch) {
        if (!pending_)
            return true;
        DWORD got = 0;
        if (!GetOverlappedResult(read_.get(), &overlapped_, &got, FALSE)) {
            if (GetLastError() == ERROR_IO_INCOMPLETE)
                return false;
            pending_ = false;
            read_.reset();
            return true;
        }
        pending_ = false;
        passOn(watch, got);
        ask(watch);
        return true;
    }

    // Passes on what the pipe holds now (a program left behind may go on writing: no more).
    void drain(const RunWatch& watch) {
        for (int round = 0; open() && round < 64; ++round) {
            if (take(watch) && !pending_)
                continue;
            DWORD waiting = 0;
            if (!PeekNamedPipe(read_.get(), nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0)
                return;
        }
    }

    // A read under way writes into buffer_ and overlapped_ until it is over: it is cancelled and
    // waited for before they may go.
    void close() {
        if (pending_ && read_.valid()) {
            CancelIoEx(read_.get(), &overlapped_);
            DWORD got = 0;
            GetOverlappedResult(read_.get(), &overlapped_, &got, TRUE);
        }
        pending_ = false;
        read_.reset();
    }

private:
    void passOn(const RunWatch& watch, DWORD size) {
        if (size == 0)
            return;
        to_.put(std::string_view(buffer_, size));
        if (watch.output)
            watch.output(stream_, std::string_view(buffer_, size));
    }

    OutputStream stream_;
    Handle read_, write_, event_;
    OVERLAPPED overlapped_{};
    bool pending_ = false;
    char buffer_[64 * 1024];
    OwnOutput to_; // this process's own output, never waited for
};

} // namespace

// The program runs without a console of its own or of the launcher's, so closing the
// launcher's window does not end it; its output comes through pipes to the launcher's.
ProgramEnd runWatched(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingFolder,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      const RunWatch& watch) {
    WideStart start = startOf(program, arguments);
    if (!isFolder(workingFolder))
        throw PlatformError("cannot change to the folder " + workingFolder + ": it is no folder");
    const std::wstring folder = workingFolderOf(program, workingFolder);
    for (const auto& [name, value] : environment)
        SetEnvironmentVariableW(wideOf(name).c_str(), wideOf(value).c_str());
    // their buffers are large for a stack
    const std::unique_ptr<std::array<Relay, 2>> relays(
        new std::array<Relay, 2>{Relay(GetStdHandle(STD_OUTPUT_HANDLE), OutputStream::Output),
                                 Relay(GetStdHandle(STD_ERROR_HANDLE), OutputStream::Error)});
    for (Relay& relay : *relays)
        relay.open(program);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const Handle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherited, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = (*relays)[0].programEnd();
    startup.hStdError = (*relays)[1].programEnd();
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(start.application.c_str(), start.commandLine.data(), nullptr, nullptr, TRUE,
                        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, folder.c_str(),
                        &startup, &started))
        throw PlatformError("cannot run " + program + ": " + windowsReason(GetLastError()));
    CloseHandle(started.hThread);
    const Handle process(started.hProcess);
    for (Relay& relay : *relays)
        relay.closeProgramEnd(); // so the end of the program's output is seen
    const auto began = std::chrono::steady_clock::now();
    if (watch.started)
        watch.started();
    for (Relay& relay : *relays)
        relay.ask(watch);

    bool checked = !watch.stillRunning;
    std::optional<ProgramEnd> end;
    while (!end || (*relays)[0].open() || (*relays)[1].open()) {
        HANDLE waits[3];
        DWORD count = 0;
        if (!end)
            waits[count++] = process.get();
        for (const Relay& relay : *relays)
            if (relay.open())
                waits[count++] = relay.event();
        DWORD timeout = INFINITE;
        for (const Relay& relay : *relays)
            if (relay.open() && relay.heldBack())
                timeout = static_cast<DWORD>(HeldBackLook.count());
        if (!end && !checked) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                watch.checkAfter - (std::chrono::steady_clock::now() - began));
            timeout = std::min(timeout, static_cast<DWORD>(std::max<long long>(0, left.count())));
        }
        if (WaitForMultipleObjects(count, waits, FALSE, timeout) == WAIT_FAILED) {
            for (Relay& relay : *relays) // nothing left to wait on but the program itself
                relay.close();
        }
        if (!end && !checked && std::chrono::steady_clock::now() - began >= watch.checkAfter) {
            checked = true;
            watch.stillRunning();
        }
        for (Relay& relay : *relays) {
            if (relay.open() && WaitForSingleObject(relay.event(), 0) == WAIT_OBJECT_0)
                relay.take(watch);
            else if (relay.heldBack())
                relay.ask(watch); // room again, or the output stalled: read on
        }
        if (!end && WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
            for (Relay& relay : *relays)
                relay.drain(watch);
            DWORD code = 0;
            GetExitCodeProcess(process.get(), &code);
            end = ProgramEnd{};
            end->number = static_cast<int>(code);
            end->ran = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - began);
            if (watch.ended)
                watch.ended(*end);
        }
    }
    finishOwnOutputs(watch, (*relays)[0].own(), (*relays)[1].own());
    return *end;
}

int runAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    WideStart start = startOf(program, arguments);
    return waitForChild(startChild(program, start));
}

} // namespace pelox::platform
