#include "platform/process.h"

#include "platform/folders.h"
#include "platform/internal.h"
#include "platform/platform_error.h"
#include "platform/report_channel.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The write end of the pipe a watcher reads: it closes unread when exec succeeds.
int execWatch = -1;

// Runs started() in a watcher that outlives the exec, once the exec has happened. A watcher
// that cannot be made leaves started() to be run at once.
void watchExec(const std::function<void()>& started) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        started();
        return;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        started();
        return;
    }
    if (child == 0) { // one thread only here: the watcher may do as it likes
        close(fds[1]);
        if (fork() == 0) {
            char byte;
            ssize_t got;
            while ((got = read(fds[0], &byte, 1)) < 0 && errno == EINTR) {
            }
            if (got == 0)
                started();
        }
        _exit(0);
    }
    close(fds[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    execWatch = fds[1];
}

void execFailed() {
    if (execWatch < 0)
        return;
    while (write(execWatch, "x", 1) < 0 && errno == EINTR) {
    }
    close(execWatch);
    execWatch = -1;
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

void runInPlace(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& workingFolder,
                const std::vector<std::pair<std::string, std::string>>& environment,
                const std::function<void()>& started) {
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    std::vector<std::string> copies{program};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    const std::vector<char*> argv = argumentVector(copies);
    if (chdir(workingFolder.c_str()) != 0)
        throw PlatformError("cannot change to the folder " + workingFolder + ": " +
                            std::strerror(errno));
    watchExec(started);
    execv(program.c_str(), argv.data());
    const int error = errno;
    execFailed();
    throw PlatformError("cannot run " + program + ": " + std::strerror(error));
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
