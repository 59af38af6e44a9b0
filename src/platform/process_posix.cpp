#include "platform/process.h"

#include "platform/folders.h"
#include "platform/internal.h"
#include "platform/own_output.h"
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
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace pelox::platform {

const char PathListSeparator = ':';

namespace {

// The started program is this process's child: a thread of its own waits for its end, so none
// is left for the system to keep (no signal handler of ours is needed for it). Without a thread,
// it is reaped at the next start.
void reapWhenEnded(pid_t child) {
    static std::mutex lock;
    static std::vector<pid_t> unreaped;
    const std::lock_guard<std::mutex> held(lock);
    std::erase_if(unreaped, [](pid_t earlier) { return waitpid(earlier, nullptr, WNOHANG) != 0; });
    try {
        std::thread([child] {
            while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        unreaped.push_back(child);
    }
}

// program and its arguments as the null-ended list that spawn takes, pointing into words, which
// holds them.
std::vector<char*> argumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  std::vector<std::string>& words) {
    words.assign(1, program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

// The actions and attributes of one posix_spawn, released whatever happens.
struct SpawnSettings {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    const bool haveActions = posix_spawn_file_actions_init(&actions) == 0;
    const bool haveAttributes = posix_spawnattr_init(&attributes) == 0;
    int failed = haveActions && haveAttributes ? 0 : ENOMEM; // the first error met setting them

    SpawnSettings() = default;
    ~SpawnSettings() {
        if (haveActions)
            posix_spawn_file_actions_destroy(&actions);
        if (haveAttributes)
            posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
    void check(int error) {
        if (failed == 0)
            failed = error;
    }
};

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
    // The program starts in its own folder, so a relative name is made absolute here, where it
    // was checked.
    std::string executable = program;
    if (!executable.starts_with('/'))
        executable = joinPath(currentFolder(), program);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        throw fail(std::strerror(errno));
    // The program holds the channel's end as descriptor 3 and no other of ours.
    constexpr int ChannelFd = 3;
    const std::string variable = std::string(ReportChannelVariable) + "=";
    const std::string channelEntry = variable + std::to_string(ChannelFd);
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry) {
        if (!std::string_view(*entry).starts_with(variable))
            envp.push_back(*entry);
    }
    envp.push_back(const_cast<char*>(channelEntry.c_str()));
    envp.push_back(nullptr);

    // Without a fork of this process, whatever its size: the program starts in a session of its
    // own, in workingFolder, with the signals we ignore or catch at their defaults and none
    // blocked.
    SpawnSettings settings;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE); // the one we ignore ourselves; a caught one resets anyway
    settings.check(posix_spawn_file_actions_addchdir_np(&settings.actions, workingFolder.c_str()));
    settings.check(posix_spawn_file_actions_adddup2(&settings.actions, channel[1], ChannelFd));
    settings.check(posix_spawn_file_actions_addclosefrom_np(&settings.actions, ChannelFd + 1));
    settings.check(posix_spawnattr_setsigmask(&settings.attributes, &none));
    settings.check(posix_spawnattr_setsigdefault(&settings.attributes, &defaults));
    settings.check(posix_spawnattr_setflags(
        &settings.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    pid_t child = -1;
    int error = settings.failed;
    if (error == 0)
        error = posix_spawn(&child, executable.c_str(), &settings.actions, &settings.attributes,
                            argv, envp.data());
    close(channel[1]);
    if (error != 0) {
        close(channel[0]);
        if (!isFolder(workingFolder))
            throw fail("cannot change to the folder " + workingFolder + ": " +
                       std::strerror(error));
        throw fail(std::strerror(error));
    }
    reapWhenEnded(child);
    fcntl(channel[0], F_SETFL, fcntl(channel[0], F_GETFL) | O_NONBLOCK);
    return channel[0];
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

sigset_t threadSignals() {
    sigset_t set = watchedSignals();
    sigaddset(&set, SIGPIPE);
    return set;
}

// Blocks the watched signals for its lifetime, so a handler never sees the child half set.
class BlockedSignals {
public:
    explicit BlockedSignals(const sigset_t& set = watchedSignals()) {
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
    SpawnSettings settings;
    const BlockedSignals blocked;
    sigset_t defaults = watchedSignals();
    sigaddset(&defaults, SIGPIPE);
    for (const int number : EndSignals)
        if (sigismember(&ignoredByCaller, number) == 1)
            sigdelset(&defaults, number);
    settings.check(posix_spawn_file_actions_addchdir_np(&settings.actions, workingFolder.c_str()));
    settings.check(posix_spawn_file_actions_adddup2(&settings.actions, output, STDOUT_FILENO));
    settings.check(posix_spawn_file_actions_adddup2(&settings.actions, error, STDERR_FILENO));
    settings.check(posix_spawnattr_setsigmask(&settings.attributes, &blocked.caller()));
    settings.check(posix_spawnattr_setsigdefault(&settings.attributes, &defaults));
    settings.check(posix_spawnattr_setflags(&settings.attributes,
                                            POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    pid_t child = 0;
    int failed = settings.failed;
    if (!failed)
        failed = posix_spawn(&child, program.c_str(), &settings.actions, &settings.attributes,
                             argv.data(), environ);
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

// Writes to fd as far as it takes now, waiting for it; 0 once it is gone.
std::size_t writeSomeTo(int fd, std::string_view bytes) {
    for (;;) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0)
            return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) { // made non-blocking by whoever shares it
            pollfd writable{fd, POLLOUT, 0};
            poll(&writable, 1, -1);
            continue;
        }
        return 0;
    }
}

// One of the program's outputs, passed on to this process's own as it comes, never waiting for
// it (OwnOutput). Owns from.
struct Relay {
    int from;
    OwnOutput to;
    OutputStream stream;

    Relay(int source, int target, OutputStream kind)
        : from(source), to([target](std::string_view bytes) { return writeSomeTo(target, bytes); },
                           RelayBound, RelayPatience),
          stream(kind) {}
    ~Relay() { close(); }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    bool open() const { return from >= 0; }
    void close() {
        if (from >= 0)
            ::close(from);
        from = -1;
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
            to.put(std::string_view(buffer, size));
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
    std::vector<std::string> words;
    const std::vector<char*> argv = argumentVector(program, arguments, words);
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

    // Their threads write with the signals blocked: a handler runs on this thread alone, and an
    // output gone meanwhile fails the write (EPIPE) after the watch too, never ending the process.
    std::optional<BlockedSignals> quietThreads(std::in_place, threadSignals());
    Relay relays[] = {{output.takeRead(), STDOUT_FILENO, OutputStream::Output},
                      {error.takeRead(), STDERR_FILENO, OutputStream::Error}};
    quietThreads.reset();
    bool checked = !watch.stillRunning;
    std::optional<ProgramEnd> end;
    while (!end || ((relays[0].open() || relays[1].open()) && !endAsked)) {
        pollfd ready[3] = {{wakeUp.read, POLLIN, 0}};
        nfds_t count = 1;
        bool heldBack = false;
        for (Relay& relay : relays) {
            if (relay.open() && relay.to.full())
                heldBack = true; // the program waits on its pipe meanwhile
            else if (relay.open())
                ready[count++] = {relay.from, POLLIN, 0};
        }
        int timeout = heldBack ? static_cast<int>(HeldBackLook.count()) : -1;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!end && !checked) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(watch.checkAfter - elapsed);
            const int untilCheck = static_cast<int>(std::max<long long>(0, left.count()));
            timeout = timeout < 0 ? untilCheck : std::min(timeout, untilCheck);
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
    finishOwnOutputs(watch, relays[0].to, relays[1].to);
    return *end;
}

int runAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    const std::vector<char*> argv = argumentVector(program, arguments, words);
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
