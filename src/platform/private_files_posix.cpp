#include "platform/private_files.h"

#include "platform/folders.h"
#include "platform/internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pelox::platform {

void ensurePrivateFolder(const std::string& folder) {
    const std::string what = "the temporary folder";
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT)
            refusePrivate(what, folder, std::string("cannot be checked: ") + std::strerror(errno));
        const std::string parent = folderOf(folder);
        if (!parent.empty()) {
            std::error_code error;
            std::filesystem::create_directories(parent, error);
            if (error)
                refusePrivate(what, folder, "cannot be created: " + error.message());
        }
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            refusePrivate(what, folder, std::string("cannot be created: ") + std::strerror(errno));
        // made by someone else in the meantime: it gets the same checks as any existing one
        if (lstat(folder.c_str(), &info) != 0)
            refusePrivate(what, folder, std::string("cannot be checked: ") + std::strerror(errno));
    }
    if (S_ISLNK(info.st_mode))
        refusePrivate(what, folder, "is a link, not a folder");
    if (!S_ISDIR(info.st_mode))
        refusePrivate(what, folder, "is not a folder");
    if (info.st_uid != geteuid())
        refusePrivate(what, folder, "belongs to another user");
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        refusePrivate(what, folder, "can be written by other users");
}

void appendPrivateLine(const std::string& path, std::string_view line, std::size_t rotateAt) {
    const auto openLog = [&] {
        const int fd = open(
            path.c_str(),
            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0)
            refusePrivate("the log", path,
                          std::string("cannot be opened: ") + std::strerror(errno));
        struct stat info {};
        const bool checked = fstat(fd, &info) == 0;
        if (!checked || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
            close(fd);
            refusePrivate("the log", path,
                          checked ? "is not a regular file of the user's" : "cannot be checked");
        }
        return std::pair{fd, static_cast<std::size_t>(info.st_size)};
    };
    auto [fd, size] = openLog();
    if (size > rotateAt) {
        close(fd);
        const std::string old = path + ".1";
        if (rename(path.c_str(), old.c_str()) != 0)
            refusePrivate("the log", path,
                          std::string("cannot be rotated: ") + std::strerror(errno));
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
            refusePrivate("the log", path, "cannot be written: " + why);
        }
        written += static_cast<std::size_t>(n);
    }
    if (close(fd) != 0)
        refusePrivate("the log", path, std::string("cannot be written: ") + std::strerror(errno));
}

std::string makeLinkFolder(const std::string& parent, const std::string& prefix,
                           const std::string& linkName, const std::string& target,
                           long maxAgeSeconds) {
    removeStaleLinkFolders(parent, prefix, maxAgeSeconds, std::filesystem::file_type::symlink);
    std::string pattern = joinPath(parent, prefix + "XXXXXX");
    if (!mkdtemp(pattern.data()))
        refusePrivate("a folder in", parent,
                      std::string("cannot be made: ") + std::strerror(errno));
    const std::string link = joinPath(pattern, linkName);
    if (symlink(target.c_str(), link.c_str()) != 0) {
        const int error = errno;
        rmdir(pattern.c_str());
        refusePrivate("the link", link, std::string("cannot be made: ") + std::strerror(error));
    }
    return pattern;
}

} // namespace pelox::platform
