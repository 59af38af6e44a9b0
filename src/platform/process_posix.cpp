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
#include <mutex>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pelox::platform {

const char PathListSeparator = ':';

namespace {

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
