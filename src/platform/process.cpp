#include "platform/process.h"

#include "platform/folders.h"

#include <QFile>
#include <QProcess>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelox::platform {
namespace {

#ifdef _WIN32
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
#endif

} // namespace

bool isExecutableFile(const std::string& path) {
#ifdef _WIN32
    return isFile(path);
#else
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
#endif
}

std::string programFolder() {
#ifdef _WIN32
    char buffer[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, length);
#else
    char buffer[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path = length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : "";
#endif
    return folderOf(path);
}

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string::npos)
        return {};
#ifdef _WIN32
    const char listSeparator = ';';
#else
    const char listSeparator = ':';
#endif
    std::string folders(path);
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(listSeparator, start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = joinPath(folder, name);
            if (isExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::string startDetached(const std::string& program, const std::string& workingFolder) {
    if (!isExecutableFile(program))
        return program + " is not an executable program";
    if (!QProcess::startDetached(QFile::decodeName(program.c_str()), {},
                                 QFile::decodeName(workingFolder.c_str())))
        return "could not start " + program;
    return {};
}

std::string runInPlace(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
    for (const auto& [name, value] : environment) {
#ifdef _WIN32
        _putenv_s(name.c_str(), value.c_str());
#else
        setenv(name.c_str(), value.c_str(), 1);
#endif
    }
    std::vector<std::string> copies{program};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
#ifdef _WIN32
    for (std::string& argument : copies)
        argument = quoteArgument(argument);
#endif
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
#ifdef _WIN32
    if (_chdir(workingFolder.c_str()) != 0)
        return "cannot change to the folder " + workingFolder + ": " + std::strerror(errno);
    const intptr_t status = _spawnv(_P_WAIT, program.c_str(), argv.data());
    if (status == -1)
        return "cannot run " + program + ": " + std::strerror(errno);
    std::exit(static_cast<int>(status));
#else
    if (chdir(workingFolder.c_str()) != 0)
        return "cannot change to the folder " + workingFolder + ": " + std::strerror(errno);
    execv(program.c_str(), argv.data());
    return "cannot run " + program + ": " + std::strerror(errno);
#endif
}

} // namespace pelox::platform
