/*
 * Starts a program as a child process with standard output and error on one pipe, gathers what it
 * writes, and turns the way it ended into one status number. runProgram has a body for Windows and
 * one for POSIX. Both build the command line and environment first, start the child, pass its id
 * to a Meanwhile thread, then loop on the pipe against a steady-clock deadline before they collect
 * the exit status. The functions after them help tests deal with such children, and reach files
 * through temp_folder.h.
 */
#include "support/run_program.h"

#include "support/temp_folder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace pelox::test {
namespace {

// What a test does while its program runs, on a thread joined when this goes.
class Meanwhile {
public:
    // An empty action starts no thread, so thread_ stays unjoinable and the destructor has nothing
    // to wait for.
    Meanwhile(const std::function<void(long)>& action, long processId) {
        if (action)
            thread_ = std::thread(action, processId);
    }
    // Blocks until action returns: runProgram's timeout ends the program, not action. The join
    // cannot be left out, as destroying a joinable std::thread terminates the whole test run.
    ~Meanwhile() {
        if (thread_.joinable())
            thread_.join();
    }
    Meanwhile(const Meanwhile&) = delete;
    Meanwhile& operator=(const Meanwhile&) = delete;

private:
    std::thread thread_;
};

} // namespace

#ifdef _WIN32

namespace {

// The C runtime's parsing rules, written out again here so the tests do not trust the
// quoting of the code they test.
std::string commandLineWord(const std::string& word) {
    // Backslashes are special only before a quote, so a word without blanks or quotes goes as it
    // is. An empty word needs its quotes, or the argument would vanish from the line.
    if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos)
        return word;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
        } else {
            // The parser halves backslashes that stand before a quote, so n of them become 2n + 1,
            // the odd one escaping the quote: one backslash and a quote are written as three
            // backslashes and a quote. Before any other character they stay n.
            quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            quoted += c;
            backslashes = 0;
        }
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + '"';
}

// UTF-8 as Windows' wide calls take it, through the standard library's own conversion.
std::wstring wide(const std::string& text) {
    return pathOf(text).wstring();
}

// variable is a whole NAME=value entry. Asking for the '=' right after the name's length keeps
// PATHEXT=... from passing for PATH, and the size test before it keeps that index in range.
bool sameName(std::wstring_view variable, const std::wstring& name) {
    if (variable.size() <= name.size() || variable[name.size()] != L'=')
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::towlower(variable[i]) != std::towlower(name[i]))
            return false;
    }
    return true;
}

// The current environment with environment laid over it, names without regard to case.
std::wstring environmentBlock(const std::vector<std::pair<std::string, std::string>>& environment) {
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    // The strings lie one after another, each ended by a NUL, and an empty one ends the list; the
    // length plus one steps onto the next.
    for (const wchar_t* entry = strings; entry && *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring_view variable(entry);
        bool overridden = false;
        for (const auto& [name, value] : environment)
            overridden = overridden || sameName(variable, wide(name));
        if (!overridden)
            block.append(variable).append(1, L'\0');
    }
    FreeEnvironmentStringsW(strings);
    for (const auto& [name, value] : environment)
        block += wide(name) + L"=" + wide(value) + L'\0';
    // One more NUL after the last entry's own marks the end of the block.
    return block + L'\0';
}

} // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      int timeoutSeconds, const std::function<void(long processId)>& meanwhile) {
    std::string commandLine = commandLineWord(program);
    for (const std::string& argument : arguments)
        commandLine += " " + commandLineWord(argument);
    // A named, modifiable string, because CreateProcessW may write into the command line it is
    // given.
    std::wstring wideLine = wide(commandLine);
    std::wstring block = environmentBlock(environment);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    // The pipe was made with both ends inheritable; the child is to get only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION started{};
    const BOOL created = CreateProcessW(wide(program).c_str(), wideLine.data(), nullptr, nullptr,
                                        TRUE, CREATE_UNICODE_ENVIRONMENT, block.data(),
                                        wide(folder).c_str(), &startup, &started);
    // The child has its own copy by now. Were this one left open, the pipe would never count as
    // closed and the peek below would not fail at the end of output.
    CloseHandle(writeEnd);
    if (!created) {
        CloseHandle(readEnd);
        throw std::runtime_error("cannot start " + program);
    }
    CloseHandle(started.hThread);
    const Meanwhile alongside(meanwhile, static_cast<long>(started.dwProcessId));

    // Polled rather than read to the end: a program it started may hold the pipe open longer.
    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool ended = false;
    for (;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr))
            break; // every writer has closed it
        if (waiting > 0) {
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0)
                break;
            run.output.append(buffer, got);
            continue;
        }
        // Reached only when the pipe is empty. ended was set in an earlier turn, so the peek in
        // between has already fetched what the program wrote just before it ended.
        if (ended)
            break;
        // The 20 ms wait also paces the loop while the program is silent.
        ended = WaitForSingleObject(started.hProcess, 20) == WAIT_OBJECT_0;
        if (!ended && std::chrono::steady_clock::now() > deadline) {
            TerminateProcess(started.hProcess, 128 + 9); // as a SIGKILL reports it
            WaitForSingleObject(started.hProcess, INFINITE);
            ended = true;
        }
    }
    CloseHandle(readEnd);
    // The loop may also stop because the program closed its output while still running; the exit
    // code is final only after this wait.
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    run.status = static_cast<int>(status);
    return run;
}

#else

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      int timeoutSeconds, const std::function<void(long processId)>& meanwhile) {
    // Everything the child needs is made before fork, so the child only calls exec.
    std::vector<std::string> variables;
    // Names are compared with their case here, and the added "=" keeps a variable that merely
    // begins with the same letters.
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        bool overridden = false;
        for (const auto& [name, value] : environment)
            overridden = overridden || variable.starts_with(name + "=");
        if (!overridden)
            variables.push_back(variable);
    }
    for (const auto& [name, value] : environment)
        variables.push_back(name + "=" + value);
    // By convention the first argument is the program itself.
    std::vector<std::string> argumentCopies{program};
    argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
    // These hold pointers into the strings above, so both string vectors must be complete first:
    // growing one later could move its strings and leave the pointers dangling.
    std::vector<char*> argv, envp;
    for (std::string& argument : argumentCopies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        // Once both streams lead to the pipe the original descriptors go, so the child holds the
        // write end only as 1 and 2.
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        // The folder changes before the exec, so a relative program path is looked up from folder.
        // A failure here shows up as status 126.
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails, which the caller sees as status 127 and not as an
        // exception. _exit skips the exit handlers and stream buffers that the fork copied from
        // the test.
        _exit(127);
    }
    // Without this the parent itself would keep the pipe open and read would never report its end.
    close(pipeEnds[1]);
    std::optional<Meanwhile> alongside(std::in_place, meanwhile, static_cast<long>(child));

    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool killed = false;
    for (;;) {
        pollfd wait{pipeEnds[0], POLLIN, 0};
        // Waking every 100 ms lets the deadline be checked even when the child writes nothing.
        const int ready = poll(&wait, 1, 100);
        if (ready > 0) {
            char buffer[4096];
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            // A pipe closed by its last writer also wakes poll, and read then returns 0.
            if (got <= 0)
                break;
            run.output.append(buffer, static_cast<std::size_t>(got));
        } else if (ready < 0 && errno != EINTR) {
            break;
        }
        // Killed once only; the loop goes on to gather what is still in the pipe until it closes.
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            killed = true;
        }
    }
    alongside.reset(); // before the child is reaped: its id stays its own while meanwhile runs
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

#endif

bool waitForFile(const std::string& path, double timeoutSeconds) {
    // Fractions count down to the millisecond: 0.5 waits 500 ms.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    // The file is looked for before the clock, so one already there is found even with a timeout
    // of 0. True means that the name exists, not that its writer has finished.
    while (!exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void copyProgram(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    fs::copy_file(pathOf(from), pathOf(to), fs::copy_options::overwrite_existing);
    fs::permissions(pathOf(to), fs::perms::owner_all, fs::perm_options::add);
}

Record readRecord(const std::string& path) {
    const std::string text = readFile(path);
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Each field ends with a NUL, so text after the last NUL is dropped and two NULs in a row give
    // an empty field. The fields "/w", "no PELOX_TMP" and "-x" make a record with the single
    // argument "-x".
    for (std::size_t end = text.find('\0'); end != std::string::npos;
         start = end + 1, end = text.find('\0', start))
        fields.push_back(text.substr(start, end - start));
    if (fields.size() < 2)
        throw std::runtime_error("not a record: " + path);
    return {fields[0], fields[1], std::vector<std::string>(fields.begin() + 2, fields.end())};
}

} // namespace pelox::test
