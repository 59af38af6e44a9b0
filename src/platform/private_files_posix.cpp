#include "platform/private_files.h"

#include "platform/folders.h"
#include "platform/internal.h"
#include "platform/process.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pelox::platform {
namespace {

// Far more than any real path takes, as the system's own limit on links in one lookup.
constexpr int MostLinks = 40;

const char* reason() {
    return std::strerror(errno);
}

// A descriptor that is closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0)
                close(fd_);
            fd_ = other.release();
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

int openFolderAt(int parent, const char* name) {
    return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
}

bool isOthers(uid_t owner) {
    return owner != 0 && owner != geteuid();
}

// Whether others besides its owner could change what the folder holds: a write right of theirs
// where the sticky bit does not keep each entry to whoever owns it.
bool othersCanChange(const struct stat& folder) {
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (folder.st_mode & S_ISVTX) == 0;
}

std::vector<std::string> componentsOf(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Opens the folder that holds the last component of folder, component by component from the
// root, each through the one above it. Every folder passed on the way, and every link followed
// (its target read and walked in turn), must be beyond the reach of other users. A folder on
// the way that is missing is made, readable by all and writable by its owner alone. Returns
// the holding folder and sets last to the component still to open.
Descriptor openHolder(const std::string& folder, std::string& last) {
    const std::string what = "the temporary folder";
    const auto refuse = [&](const std::string& why) { refusePrivate(what, folder, why); };
    std::vector<std::string> parts =
        componentsOf(isAbsolutePath(folder) ? folder : joinPath(currentFolder(), folder));
    if (parts.empty() || parts.back() == "..")
        refuse("is not a folder that can be made private");
    last = parts.back();
    parts.pop_back();
    std::deque<std::string> pending(parts.begin(), parts.end());

    // the folders from the root down; ".." goes back to the one above, as the system's lookup
    std::vector<Descriptor> walked;
    std::vector<std::string> names;
    const auto fromRoot = [&] {
        walked.clear();
        names.clear();
        walked.emplace_back(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
        names.emplace_back("/");
        if (walked.back().get() < 0)
            refuse(std::string("cannot be checked: / cannot be opened: ") + reason());
    };
    const auto check = [&](int fd, const std::string& name) {
        struct stat info {};
        if (fstat(fd, &info) != 0)
            refuse("cannot be checked: " + name + ": " + reason());
        if (isOthers(info.st_uid))
            refuse("lies in " + name +
                   ", which belongs to another user: the path the emulator is given could be "
                   "swapped there");
        if (othersCanChange(info))
            refuse("lies in " + name +
                   ", which other users can write and which has no sticky bit: the path the "
                   "emulator is given could be swapped there");
    };
    fromRoot();
    check(walked.back().get(), names.back());
    int links = 0;
    while (!pending.empty()) {
        const std::string part = pending.front();
        pending.pop_front();
        if (part == "..") {
            if (walked.size() > 1) {
                walked.pop_back();
                names.pop_back();
            }
            continue;
        }
        const int parent = walked.back().get();
        const std::string path = joinPath(names.back(), part);
        struct stat info {};
        if (fstatat(parent, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                refuse("cannot be checked: " + path + ": " + reason());
            if (mkdirat(parent, part.c_str(), 0755) != 0 && errno != EEXIST)
                refuse("cannot be created: " + path + ": " + reason());
            if (fstatat(parent, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                refuse("cannot be checked: " + path + ": " + reason());
        }
        if (S_ISLNK(info.st_mode)) {
            // the folder holding it is checked; in a sticky one its owner could still change it
            if (isOthers(info.st_uid))
                refuse("lies in the link " + path +
                       ", which belongs to another user: the path the emulator is given could "
                       "be swapped there");
            if (++links > MostLinks)
                refuse("cannot be checked: " + path + ": too many links");
            std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
            const ssize_t length = readlinkat(parent, part.c_str(), target.data(), target.size());
            if (length < 0 || static_cast<std::size_t>(length) >= target.size())
                refuse("cannot be checked: " + path + ": the link cannot be read");
            target.resize(static_cast<std::size_t>(length));
            const std::vector<std::string> inside = componentsOf(target);
            pending.insert(pending.begin(), inside.begin(), inside.end());
            if (target.starts_with('/')) {
                fromRoot();
                check(walked.back().get(), names.back());
            }
            continue;
        }
        if (!S_ISDIR(info.st_mode))
            refuse("cannot be used: " + path + " is not a folder");
        Descriptor next(openFolderAt(parent, part.c_str()));
        if (next.get() < 0)
            refuse("cannot be checked: " + path + ": " + reason());
        check(next.get(), path);
        walked.push_back(std::move(next));
        names.push_back(path);
    }
    return std::move(walked.back());
}

// The folder's entries but "." and "..", read through a descriptor of its own.
std::vector<std::string> entriesOf(int folder) {
    std::vector<std::string> names;
    const int own = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return names;
    DIR* listing = fdopendir(own);
    if (!listing) {
        close(own);
        return names;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(listing);
    return names;
}

// Removes the stand-in alone (never what a link leads to), then the emptied folder, when the
// folder name in parent is the user's and older than maxAgeSeconds (any age when negative).
// Anything that holds more than the link is not as the launcher left it and stays.
void removeLinkFolderAt(int parent, const std::string& name, long maxAgeSeconds) {
    const Descriptor folder(openFolderAt(parent, name.c_str()));
    struct stat info {};
    if (folder.get() < 0 || fstat(folder.get(), &info) != 0 || info.st_uid != geteuid())
        return;
    const auto written = std::chrono::system_clock::from_time_t(info.st_mtime);
    if (maxAgeSeconds >= 0 &&
        std::chrono::system_clock::now() - written <= std::chrono::seconds(maxAgeSeconds))
        return;
    const std::vector<std::string> inside = entriesOf(folder.get());
    struct stat standIn {};
    if (inside.size() != 1 ||
        fstatat(folder.get(), inside[0].c_str(), &standIn, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(standIn.st_mode))
        return;
    if (unlinkat(folder.get(), inside[0].c_str(), 0) == 0)
        unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// Anything of a like name that the launcher did not make is the user's and stays.
void removeStaleLinkFolders(int parent, const std::string& prefix, long maxAgeSeconds) {
    for (const std::string& name : entriesOf(parent))
        if (isLinkFolderName(name, prefix))
            removeLinkFolderAt(parent, name, maxAgeSeconds);
}

} // namespace

PrivateFolder::PrivateFolder(const std::string& folder) : path_(folder) {
    const std::string what = "the temporary folder";
    std::string name;
    const Descriptor parent = openHolder(folder, name);
    if (mkdirat(parent.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
        refusePrivate(what, folder, std::string("cannot be created: ") + reason());
    // made by someone else in the meantime: it gets the same checks as any existing one
    struct stat info {};
    if (fstatat(parent.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        refusePrivate(what, folder, std::string("cannot be checked: ") + reason());
    if (S_ISLNK(info.st_mode))
        refusePrivate(what, folder, "is a link, not a folder");
    if (!S_ISDIR(info.st_mode))
        refusePrivate(what, folder, "is not a folder");
    Descriptor opened(openFolderAt(parent.get(), name.c_str()));
    // what counts is what was opened, whatever the name holds by now
    if (opened.get() < 0 || fstat(opened.get(), &info) != 0)
        refusePrivate(what, folder, std::string("cannot be checked: ") + reason());
    if (!S_ISDIR(info.st_mode))
        refusePrivate(what, folder, "is not a folder");
    if (info.st_uid != geteuid())
        refusePrivate(what, folder, "belongs to another user");
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        refusePrivate(what, folder, "can be written by other users");
    native_ = opened.release();
}

void closePrivateFolder(std::intptr_t native) noexcept {
    close(static_cast<int>(native));
}

void PrivateFolder::appendLine(const std::string& name, std::string_view line,
                               std::size_t rotateAt) const {
    const int folder = static_cast<int>(native_);
    const std::string path = joinPath(path_, name);
    const auto openLog = [&] {
        Descriptor fd(openat(
            folder, name.c_str(),
            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600));
        if (fd.get() < 0)
            refusePrivate("the log", path, std::string("cannot be opened: ") + reason());
        struct stat info {};
        const bool checked = fstat(fd.get(), &info) == 0;
        if (!checked || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
            refusePrivate("the log", path,
                          checked ? "is not a regular file of the user's" : "cannot be checked");
        return std::pair{std::move(fd), static_cast<std::size_t>(info.st_size)};
    };
    auto [fd, size] = openLog();
    if (size > rotateAt) {
        // Two launchers may both find the log full: the one that holds it first rotates, and the
        // other, finding the name moved on to a new log, appends there instead of rotating again.
        flock(fd.get(), LOCK_EX);
        struct stat opened {
        }, named{};
        if (fstat(fd.get(), &opened) == 0 &&
            fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            const std::string old = name + ".1";
            if (renameat(folder, name.c_str(), folder, old.c_str()) != 0)
                refusePrivate("the log", path, std::string("cannot be rotated: ") + reason());
        }
        fd = openLog().first; // the old one closed, and its lock with it
    }
    std::string text(line);
    text += '\n';
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd.get(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            refusePrivate("the log", path,
                          std::string("cannot be written: ") +
                              (n < 0 ? reason() : "nothing written"));
        written += static_cast<std::size_t>(n);
    }
    if (close(fd.release()) != 0)
        refusePrivate("the log", path, std::string("cannot be written: ") + reason());
}

void PrivateFolder::removeLinkFolder(const std::string& folder) const {
    const std::string name = lastComponent(folder);
    if (folder == joinPath(path_, name))
        removeLinkFolderAt(static_cast<int>(native_), name, -1);
}

std::string PrivateFolder::makeLinkFolder(const std::string& prefix, const std::string& linkName,
                                          const std::string& target, long maxAgeSeconds) const {
    const int parent = static_cast<int>(native_);
    removeStaleLinkFolders(parent, prefix, maxAgeSeconds);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = linkFolderName(prefix);
        const std::string made = joinPath(path_, name);
        if (mkdirat(parent, name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            refusePrivate("a folder in", path_, std::string("cannot be made: ") + reason());
        }
        const Descriptor folder(openFolderAt(parent, name.c_str()));
        if (folder.get() < 0 || symlinkat(target.c_str(), folder.get(), linkName.c_str()) != 0) {
            const std::string why = reason();
            unlinkat(parent, name.c_str(), AT_REMOVEDIR);
            refusePrivate("the link", joinPath(made, linkName), "cannot be made: " + why);
        }
        return made;
    }
    refusePrivate("a folder in", path_, "cannot be made: every name tried is taken");
}

} // namespace pelox::platform
