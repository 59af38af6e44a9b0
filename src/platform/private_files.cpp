#include "platform/private_files.h"

#include "platform/folders.h"
#include "platform/platform_error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fstream>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelox::platform {
namespace {

[[noreturn]] void refuse(const std::string& what, const std::string& path, const std::string& why) {
    throw PlatformError(what + " " + path + " " + why);
}

#ifdef _WIN32
constexpr auto StandIn = std::filesystem::file_type::regular; // a copy
#else
constexpr auto StandIn = std::filesystem::file_type::symlink;
#endif

// A folder makeLinkFolder made: the prefix and six letters or digits, a real folder holding
// nothing but one stand-in. Anything else of a like name is the user's and stays.
bool madeByUs(const std::filesystem::directory_entry& entry, const std::string& prefix,
              std::filesystem::path& standIn) {
    std::error_code error;
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6 ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; }) ||
        entry.symlink_status(error).type() != std::filesystem::file_type::directory)
        return false;
    int entries = 0;
    for (std::filesystem::directory_iterator inside(entry.path(), error), end;
         !error && inside != end; inside.increment(error)) {
        if (++entries > 1 || inside->symlink_status(error).type() != StandIn)
            return false;
        standIn = inside->path();
    }
    return !error && entries == 1;
}

// Removes the stand-in alone (never what a link leads to), then the emptied folder.
void removeStale(const std::string& parent, const std::string& prefix, long maxAgeSeconds) {
    std::error_code error;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::filesystem::directory_iterator entry(parent, error), end; !error && entry != end;
         entry.increment(error)) {
        std::filesystem::path standIn;
        if (!madeByUs(*entry, prefix, standIn))
            continue;
        std::error_code ignored;
        const auto written = entry->last_write_time(ignored);
        if (!ignored && now - written > std::chrono::seconds(maxAgeSeconds) &&
            std::filesystem::remove(standIn, ignored))
            std::filesystem::remove(entry->path(), ignored);
    }
}

} // namespace

#ifndef _WIN32

void ensurePrivateFolder(const std::string& folder) {
    const std::string what = "the temporary folder";
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT)
            refuse(what, folder, std::string("cannot be checked: ") + std::strerror(errno));
        const std::string parent = folderOf(folder);
        if (!parent.empty()) {
            std::error_code error;
            std::filesystem::create_directories(parent, error);
            if (error)
                refuse(what, folder, "cannot be created: " + error.message());
        }
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            refuse(what, folder, std::string("cannot be created: ") + std::strerror(errno));
        // made by someone else in the meantime: it gets the same checks as any existing one
        if (lstat(folder.c_str(), &info) != 0)
            refuse(what, folder, std::string("cannot be checked: ") + std::strerror(errno));
    }
    if (S_ISLNK(info.st_mode))
        refuse(what, folder, "is a link, not a folder");
    if (!S_ISDIR(info.st_mode))
        refuse(what, folder, "is not a folder");
    if (info.st_uid != geteuid())
        refuse(what, folder, "belongs to another user");
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        refuse(what, folder, "can be written by other users");
}

void appendPrivateLine(const std::string& path, std::string_view line, std::size_t rotateAt) {
    const auto openLog = [&] {
        const int fd = open(
            path.c_str(),
            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0)
            refuse("the log", path, std::string("cannot be opened: ") + std::strerror(errno));
        struct stat info {};
        const bool checked = fstat(fd, &info) == 0;
        if (!checked || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
            close(fd);
            refuse("the log", path,
                   checked ? "is not a regular file of the user's" : "cannot be checked");
        }
        return std::pair{fd, static_cast<std::size_t>(info.st_size)};
    };
    auto [fd, size] = openLog();
    if (size > rotateAt) {
        close(fd);
        const std::string old = path + ".1";
        if (rename(path.c_str(), old.c_str()) != 0)
            refuse("the log", path, std::string("cannot be rotated: ") + std::strerror(errno));
        fd = openLog().first;
    }
    std::string text(line);
    text += '\n';
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const std::string why = n < 0 ? std::strerror(errno) : "nothing written";
            close(fd);
            refuse("the log", path, "cannot be written: " + why);
        }
        written += static_cast<std::size_t>(n);
    }
    if (close(fd) != 0)
        refuse("the log", path, std::string("cannot be written: ") + std::strerror(errno));
}

std::string makeLinkFolder(const std::string& parent, const std::string& prefix,
                           const std::string& linkName, const std::string& target,
                           long maxAgeSeconds) {
    removeStale(parent, prefix, maxAgeSeconds);
    std::string pattern = joinPath(parent, prefix + "XXXXXX");
    if (!mkdtemp(pattern.data()))
        refuse("a folder in", parent, std::string("cannot be made: ") + std::strerror(errno));
    const std::string link = joinPath(pattern, linkName);
    if (symlink(target.c_str(), link.c_str()) != 0) {
        const int error = errno;
        rmdir(pattern.c_str());
        refuse("the link", link, std::string("cannot be made: ") + std::strerror(error));
    }
    return pattern;
}

#else // _WIN32: the user's own temporary folder is private to the user by its access rights

void ensurePrivateFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        refuse("the temporary folder", folder, "cannot be created: " + error.message());
    if (!std::filesystem::is_directory(folder, error))
        refuse("the temporary folder", folder, "is not a folder");
}

std::string makeLinkFolder(const std::string& parent, const std::string& prefix,
                           const std::string& linkName, const std::string& target,
                           long maxAgeSeconds) {
    // links need rights an ordinary user seldom has here: a copy stands in
    removeStale(parent, prefix, maxAgeSeconds);
    std::error_code error;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string folder =
            joinPath(parent, prefix + std::to_string(100000 + (GetTickCount() + attempt) % 900000));
        if (!std::filesystem::create_directory(folder, error))
            continue;
        std::filesystem::copy_file(target, joinPath(folder, linkName), error);
        if (error) {
            const std::string why = error.message();
            std::filesystem::remove(folder, error);
            refuse("a copy of", target, "cannot be made: " + why);
        }
        return folder;
    }
    refuse("a folder in", parent, "cannot be made");
}

void appendPrivateLine(const std::string& path, std::string_view line, std::size_t rotateAt) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error) &&
        std::filesystem::file_size(path, error) > rotateAt && !error)
        std::filesystem::rename(path, path + ".1", error);
    std::ofstream log(path, std::ios::binary | std::ios::app);
    if (log)
        log << line << '\n';
    log.flush();
    if (!log)
        refuse("the log", path, std::string("cannot be written: ") + std::strerror(errno));
}

#endif

} // namespace pelox::platform
