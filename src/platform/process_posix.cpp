#include "platform/process.h"

#include "platform/folders.h"
#include "platform/internal.h"
#include "platform/platform_error.h"
#include "platform/report_channel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace pelox::platform {

const char PathListSeparator = ':';

namespace {

// What the child sends back through the pipe when the program could not be started; the pipe
// closes unread when exec succeeds.
struct StartFailure {
    enum Step : int { Fork, ChangeFolder, Exec } step;
    int error;
};

// The functions below run between fork and exec, where a threaded program's child may take no
// lock: async-signal-safe calls only.
void sendFailure(int fd, StartFailure::Step step) {
    const StartFailure failure{step, errno};
    while (write(fd, &failure, sizeof failure) < 0 && errno == EINTR) {
    }
}

// Our handlers must not run in the child before exec, and a SIGPIPE we ignore must not stay
// ignored in the program; the mask goes back to the caller's.
void resetSignals(const sigset_t& callerMask) {
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction action {};
        if (sigaction(number, nullptr, &action) != 0)
            continue;
        if (action.sa_handler != SIG_DFL && (action.sa_handler != SIG_IGN || number == SIGPIPE)) {
            action.sa_handler = SIG_DFL;
            action.sa_flags = 0;
            sigaction(number, &action, nullptr);
        }
    }
    pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);
}

[[noreturn]] void runGrandchild(int report, const char* program, char* const argv[],
                                char* const envp[], int channel, const char* folder,
                                const sigset_t& callerMask) {
    setsid();
    const pid_t grandchild = fork();
    if (grandchild != 0) {
        if (grandchild < 0)
            sendFailure(report, StartFailure::Fork);
        _exit(0); // the grandchild is now init's to reap
    }
    resetSignals(callerMask);
    if (chdir(folder) != 0) {
        sendFailure(report, StartFailure::ChangeFolder);
        _exit(127);
    }
    fcntl(channel, F_SETFD, 0); // the one descriptor the program keeps
    execve(program, argv, envp);
    sendFailure(report, StartFailure::Exec);
    _exit(127);
}

} // namespace

bool isAbsolutePath(const std::string& path) {
    return path.starts_with('/');
}

std::vector<std::string> programNames(const std::string& command) {
    return {command};
}

std::vector<std::string> packagedProgramFolders() {
    return {"/usr/games", "/usr/local/games"};
}

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

std::string programFolder() {
    char buffer[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return folderOf(length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : "");
}

int startDetached(const std::string& program, const std::string& workingFolder) {
    if (!isExecutableFile(program))
        throw PlatformError(program + " is not an executable program");
    const auto fail = [&](const std::string& why) -> PlatformError {
        return PlatformError("could not start " + program + ": " + why);
    };
    // Everything the child uses is made before fork. The child changes folder before exec, so a
    // relative name is made absolute here, where it was checked.
    std::string executable = program;
    if (!executable.starts_with('/'))
        executable = joinPath(currentFolder(), program);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    int report[2];
    int channel[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        throw fail(std::strerror(errno));
    if (pipe2(channel, O_CLOEXEC) != 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        throw fail(std::strerror(error));
    }
    const std::string variable = std::string(ReportChannelVariable) + "=";
    const std::string channelEntry = variable + std::to_string(channel[1]);
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry) {
        if (!std::string_view(*entry).starts_with(variable))
            envp.push_back(*entry);
    }
    envp.push_back(const_cast<char*>(channelEntry.c_str()));
    envp.push_back(nullptr);

    sigset_t all, callerMask;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &callerMask);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        close(channel[0]);
        runGrandchild(report[1], executable.c_str(), argv, envp.data(), channel[1],
                      workingFolder.c_str(), callerMask);
    }
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);
    close(report[1]);
    close(channel[1]);
    if (child < 0) {
        close(report[0]);
        close(channel[0]);
        throw fail(std::strerror(forkError));
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }

    StartFailure failure{};
    std::size_t received = 0;
    while (received < sizeof failure) {
        const ssize_t got = read(report[0], reinterpret_cast<char*>(&failure) + received,
                                 sizeof failure - received);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        received += static_cast<std::size_t>(got);
    }
    close(report[0]);
    if (received == 0) {
        fcntl(channel[0], F_SETFL, fcntl(channel[0], F_GETFL) | O_NONBLOCK);
        return channel[0];
    }
    close(channel[0]);
    if (received < sizeof failure)
        throw fail("it ended before it could say why");
    const std::string reason = std::strerror(failure.error);
    if (failure.step == StartFailure::ChangeFolder)
        throw fail("cannot change to the folder " + workingFolder + ": " + reason);
    throw fail(reason);
}

namespace {

// --- runWatched. One program is watched at a time; the signal handlers find it here.
std::atomic<pid_t> watchedChild{0};
std::atomic<bool> endPassedOn{false};
volatile std::sig_atomic_t endAsked = 0; // a signal to end came once the program had ended
int wakeUpWrite = -1;
sigset_t ignoredByCaller; // of the signals that end a program, those the caller ignores

void wakeUp() {
    const int saved = errno;
    if (wakeUpWrite >= 0 && write(wakeUpWrite, "", 1) < 0) {
        // a full pipe has a wake-up waiting already
    }
    errno = saved;
}

void onEndSignal(int number, siginfo_t* info, void*) {
    const int saved = errno;
    if (const pid_t child = watchedChild.load(); child > 0) {
        // a terminal's Ctrl+C or hang-up has reached the program's process group already
        if (info == nullptr || info->si_code != SI_KERNEL)
            kill(child, number);
        endPassedOn = true;
    } else {
        endAsked = number;
    }
    errno = saved;
    wakeUp();
}

void onChild(int) {
    wakeUp();
}

constexpr int EndSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t watchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int number : EndSignals)
        sigaddset(&set, number);
    sigaddset(&set, SIGCHLD);
    return set;
}

// The handlers while a program is watched; the caller's come back after. SIGPIPE is ignored
// meanwhile: an output nobody reads any more must not end the launcher.
class SignalScope {
public:
    explicit SignalScope(int wakeUpFd) {
        wakeUpWrite = wakeUpFd;
        endAsked = 0;
        endPassedOn = false;
        struct sigaction action {};
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        action.sa_sigaction = onEndSignal;
        // A signal the caller ignores (nohup, a background job) stays ignored, here and in the
        // program: its end is not this launcher's to bring about.
        sigemptyset(&ignoredByCaller);
        for (std::size_t i = 0; i < std::size(EndSignals); ++i) {
            sigaction(EndSignals[i], nullptr, &saved_[i]);
            if (saved_[i].sa_handler == SIG_IGN)
                sigaddset(&ignoredByCaller, EndSignals[i]);
            else
                sigaction(EndSignals[i], &action, nullptr);
        }
        struct sigaction child {};
        sigfillset(&child.sa_mask);
        child.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        child.sa_handler = onChild;
        sigaction(SIGCHLD, &child, &saved_[3]);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &saved_[4]);
    }
    ~SignalScope() {
        for (std::size_t i = 0; i < std::size(EndSignals); ++i)
            sigaction(EndSignals[i], &saved_[i], nullptr);
        sigaction(SIGCHLD, &saved_[3], nullptr);
        sigaction(SIGPIPE, &saved_[4], nullptr);
        watchedChild = 0;
        wakeUpWrite = -1;
    }
    SignalScope(const SignalScope&) = delete;
    SignalScope& operator=(const SignalScope&) = delete;

private:
    struct sigaction saved_[5]{};
};

// Blocks the watched signals for its lifetime, so a handler never sees the child half set.
class BlockedSignals {
public:
    BlockedSignals() {
        const sigset_t set = watchedSignals();
        pthread_sigmask(SIG_BLOCK, &set, &caller_);
    }
    ~BlockedSignals() { pthread_sigmask(SIG_SETMASK, &caller_, nullptr); }
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;
    const sigset_t& caller() const { return caller_; }

private:
    sigset_t caller_;
};

struct Pipe {
    int read = -1;
    int write = -1;
    // The reading end never blocks; both are closed on exec.
    bool open(int writeFlags) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read = fds[0];
        write = fds[1];
        return fcntl(read, F_SETFL, O_NONBLOCK) == 0 &&
               (writeFlags == 0 || fcntl(write, F_SETFL, writeFlags) == 0);
    }
    void closeWrite() {
        if (write >= 0)
            close(write);
        write = -1;
    }
    int takeRead() { return std::exchange(read, -1); }
    ~Pipe() {
        closeWrite();
        if (read >= 0)
            close(read);
    }
};

// A closed standard stream would be taken by the next pipe, which the program would then get
// closed on exec, and which this process would write its own output into.
void keepStandardStreamsOpen() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", O_RDWR); // the lowest free descriptor: this one
    }
}

// Starts program with its output and error on the pipes, the caller's signals as they were
// before the watch and the ones the watch changes back at their defaults.
pid_t spawn(const std::string& program, const std::vector<char*>& argv,
            const std::string& workingFolder, int output, int error) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        throw PlatformError("cannot run " + program + ": " + std::strerror(errno));
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        throw PlatformError("cannot run " + program + ": " + std::strerror(errno));
    }
    const BlockedSignals blocked;
    sigset_t defaults = watchedSignals();
    sigaddset(&defaults, SIGPIPE);
    for (const int number : EndSignals)
        if (sigismember(&ignoredByCaller, number) == 1)
            sigdelset(&defaults, number);
    int failed = posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    failed = failed ? failed : posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    failed = failed ? failed : posix_spawn_file_actions_adddup2(&actions, error, STDERR_FILENO);
    failed = failed ? failed : posix_spawnattr_setsigmask(&attributes, &blocked.caller());
    failed = failed ? failed : posix_spawnattr_setsigdefault(&attributes, &defaults);
    failed = failed ? failed
                    : posix_spawnattr_setflags(&attributes,
                                               POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    if (!failed)
        failed = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed)
        throw PlatformError("cannot run " + program + ": " + std::strerror(failed));
    watchedChild = child;
    if (const int number = endAsked; number != 0) { // asked to end while it was being started
        kill(child, number);
        endPassedOn = true;
        endAsked = 0;
    }
    return child;
}

// One of the program's outputs, passed on to this process's own as it comes. Owns from.
struct Relay {
    int from;
    int to;
    OutputStream stream;
    bool broken = false; // this process's own output is gone: what comes is read and dropped

    Relay(int source, int target, OutputStream kind) : from(source), to(target), stream(kind) {}
    ~Relay() { close(); }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    bool open() const { return from >= 0; }
    void close() {
        if (from >= 0)
            ::close(from);
        from = -1;
    }

    void write(const char* data, std::size_t size) {
        while (size > 0 && !broken) {
            const ssize_t n = ::write(to, data, size);
            if (n > 0) {
                data += n;
                size -= static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EAGAIN) {
                pollfd writable{to, POLLOUT, 0};
                poll(&writable, 1, -1);
            } else if (n == 0 || errno != EINTR) {
                broken = true;
            }
        }
    }

    // Passes on what has arrived; with most, no more than that. Closes at the end.
    void passOn(const RunWatch& watch, std::size_t most) {
        char buffer[64 * 1024];
        std::size_t moved = 0;
        while (open() && (most == 0 || moved < most)) {
            const std::size_t room =
                most == 0 ? sizeof buffer : std::min(sizeof buffer, most - moved);
            const ssize_t got = read(from, buffer, room);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (got <= 0) {
                close();
                return;
            }
            const auto size = static_cast<std::size_t>(got);
            write(buffer, size);
            if (watch.output)
                watch.output(stream, std::string_view(buffer, size));
            moved += size;
            if (most == 0)
                return; // one read a turn: the other output and the program get theirs
        }
    }
};

void drainWakeUps(int fd) {
    char bytes[64];
    while (read(fd, bytes, sizeof bytes) > 0) {
    }
}

// The program's end once it has ended, with all it wrote before passed on: what its pipes
// hold now (a program it left behind may go on writing, so no more than that).
std::optional<ProgramEnd> reap(pid_t child, Relay (&relays)[2], const RunWatch& watch) {
    int status = 0;
    pid_t reaped;
    {
        const BlockedSignals blocked; // no signal may go to a number the system gives again
        while ((reaped = waitpid(child, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (reaped == child || (reaped < 0 && errno == ECHILD))
            watchedChild = 0;
    }
    if (reaped == 0)
        return std::nullopt;
    for (Relay& relay : relays) {
        int waiting = 0;
        if (relay.open() && ioctl(relay.from, FIONREAD, &waiting) == 0 && waiting > 0)
            relay.passOn(watch, static_cast<std::size_t>(waiting));
    }
    ProgramEnd end;
    if (reaped == child && WIFSIGNALED(status)) {
        end.bySignal = true;
        end.number = WTERMSIG(status);
    } else if (reaped == child) {
        end.number = WEXITSTATUS(status);
    } else {
        end.number = 127; // someone else reaped it: its status is lost
    }
    end.asked = endPassedOn;
    return end;
}

} // namespace

ProgramEnd runWatched(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingFolder,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      const RunWatch& watch) {
    if (access(workingFolder.c_str(), X_OK) != 0)
        throw PlatformError("cannot change to the folder " + workingFolder + ": " +
                            std::strerror(errno));
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    std::vector<std::string> copies{program};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    const std::vector<char*> argv = argumentVector(copies);
    keepStandardStreamsOpen();

    Pipe output, error, wakeUp;
    if (!output.open(0) || !error.open(0) || !wakeUp.open(O_NONBLOCK))
        throw PlatformError("cannot run " + program + ": " + std::strerror(errno));
    const SignalScope signals(wakeUp.write);
    const pid_t child = spawn(program, argv, workingFolder, output.write, error.write);
    output.closeWrite();
    error.closeWrite();
    const auto start = std::chrono::steady_clock::now();
    if (watch.started)
        watch.started();

    Relay relays[] = {{output.takeRead(), STDOUT_FILENO, OutputStream::Output},
                      {error.takeRead(), STDERR_FILENO, OutputStream::Error}};
    bool checked = !watch.stillRunning;
    std::optional<ProgramEnd> end;
    while (!end || ((relays[0].open() || relays[1].open()) && !endAsked)) {
        pollfd ready[3] = {{wakeUp.read, POLLIN, 0}};
        nfds_t count = 1;
        for (const Relay& relay : relays)
            if (relay.open())
                ready[count++] = {relay.from, POLLIN, 0};
        int timeout = -1;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!end && !checked) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(watch.checkAfter - elapsed);
            timeout = static_cast<int>(std::max<long long>(0, left.count()));
        }
        if (poll(ready, count, timeout) < 0 && errno != EINTR) {
            for (Relay& relay : relays) // nothing left to wait on but the program itself
                relay.close();
        }
        if (!end && !checked && std::chrono::steady_clock::now() - start >= watch.checkAfter) {
            checked = true;
            watch.stillRunning();
        }
        for (nfds_t i = 1; i < count; ++i) {
            if (ready[i].revents == 0)
                continue;
            for (Relay& relay : relays)
                if (relay.from == ready[i].fd)
                    relay.passOn(watch, 0);
        }
        drainWakeUps(wakeUp.read);
        if (!end) {
            end = reap(child, relays, watch);
            if (end) {
                end->ran = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start);
                if (watch.ended)
                    watch.ended(*end);
            }
        }
    }
    return *end;
}

int runAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const std::vector<char*> argv = argumentVector(words);
    pid_t child = 0;
    const int error = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        throw PlatformError("cannot run " + program + ": " + std::strerror(error));
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            throw PlatformError("cannot wait for " + program + ": " + std::strerror(errno));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace pelox::platform
