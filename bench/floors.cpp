#include "floors.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/inotify.h>
#include <unistd.h>

extern char** environ;

namespace pelox::bench::floor {
namespace {

bool endsWithNoCase(const char* name, const char* suffix) {
    const std::size_t length = std::strlen(name);
    const std::size_t tail = std::strlen(suffix);
    // The length test comes first because a name shorter than the suffix would put the pointer
    // before its start. For "GAME.ROM" and ".rom", 8 - 4 leaves ".ROM" to compare.
    return length >= tail && strcasecmp(name + length - tail, suffix) == 0;
}

constexpr const char* CommandText =
    "1\r\n/home\r\n/tmp/peloxtmp\r\nEMU\r\n/home\r\nGameTi~5.rom\r\n"
    "/roms\r\n\r\n2\r\nROM\r\nZIP\r\nnil\r\n";

void writeSafely(const std::string& folder, const char* name, const char* text) {
    const std::string target = folder + "/" + name;
    const std::string temporary = target + ".new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const ssize_t written = write(fd, text, std::strlen(text));
    // The contents are flushed before the rename, so that the final name does not reach the disk
    // ahead of them.
    fsync(fd);
    close(fd);
    if (written > 0)
        rename(temporary.c_str(), target.c_str());
    // The rename is a change to the folder, so the folder needs a flush of its own.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

} // namespace

std::vector<std::string> scanAndSort(const std::string& folder, bool everyFile) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_type == DT_REG && entry->d_name[0] != '.' &&
            (everyFile || endsWithNoCase(entry->d_name, ".rom") ||
             endsWithNoCase(entry->d_name, ".zip")))
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

int countBeginning(const std::string& folder, const char* prefix) {
    int count = 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return count;
    const std::size_t length = std::strlen(prefix);
    while (const dirent* entry = readdir(dir))
        count += entry->d_type == DT_REG && strncasecmp(entry->d_name, prefix, length) == 0;
    closedir(dir);
    return count;
}

int countHeadAndExtension(const std::string& folder, const char* head, const char* extension) {
    int count = 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return count;
    const std::size_t length = std::strlen(head);
    const std::string dotted = std::string(".") + extension;
    while (const dirent* entry = readdir(dir))
        count += entry->d_type == DT_REG && strncasecmp(entry->d_name, head, length) == 0 &&
                 endsWithNoCase(entry->d_name, dotted.c_str());
    closedir(dir);
    return count;
}

int go(const std::string& folder, const char* prefix, const std::string& home) {
    if (prefix)
        countBeginning(folder, prefix);
    writeSafely(home, "pelox.cmd", CommandText);
    const std::string launcher = home + "/vaskit";
    char* const argv[] = {const_cast<char*>(launcher.c_str()), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, launcher.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    return child;
}

void NamesModel::setNames(std::vector<std::string> names) {
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

int NamesModel::rowCount(const QModelIndex& parent) const {
    // A list is flat: rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant NamesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return QString::fromUtf8(names_[static_cast<std::size_t>(index.row())]);
}

void setUpList(QListView& view, NamesModel& model) {
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(200, 300);
}

Watch::Watch(const std::string& folder, NamesModel& model)
    : folder_(folder), model_(model), fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    gather_.setSingleShot(true);
    connect(&gather_, &QTimer::timeout, this, &Watch::reRead);
    if (fd_ < 0)
        return;
    inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVE);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &Watch::changed);
}

Watch::~Watch() {
    if (fd_ >= 0)
        close(fd_);
}

void Watch::changed() {
    alignas(inotify_event) char events[4096];
    // The descriptor does not block, so this reads until the queue is empty. The events themselves
    // are dropped because reRead scans the whole folder; left unread, they would keep the notifier
    // firing.
    while (read(fd_, events, sizeof events) > 0) {
    }
    // A running timer is left alone, so steady changes cannot put the re-read off for ever.
    if (gather_.isActive())
        return;
    int wait = 250;
    // A re-read 300 ms ago gives 1000 - 300 = 700 ms to wait; one 900 ms ago gives 100, raised to
    // 250. Before the first re-read the clock is not valid and 250 stands.
    if (sinceReRead_.isValid())
        wait = std::max(wait, 1000 - static_cast<int>(sinceReRead_.elapsed()));
    gather_.start(wait);
}

void Watch::reRead() {
    // Restarted before the scan, so the second is counted from start to start.
    sinceReRead_.start();
    ++reReads_;
    model_.setNames(scanAndSort(folder_));
}

MountTableWatch::MountTableWatch() : fd_(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0)
        return;
    auto* notifier = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char table[16384];
        for (off_t at = 0;;) {
            const ssize_t got = pread(fd_, table, sizeof table, at);
            if (got <= 0)
                break;
            at += got;
        }
        ++reads_;
    });
}

MountTableWatch::~MountTableWatch() {
    if (fd_ >= 0)
        close(fd_);
}

} // namespace pelox::bench::floor
