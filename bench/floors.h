#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QListView>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <string>
#include <vector>

// The floors the program is measured against: each does what the case cannot do without, in
// the plainest way, written without any of the program's own code (readdir, strcasecmp,
// std::sort, a QListView over a plain vector, inotify, posix_spawn).
namespace pelox::bench::floor {

// One readdir: the regular files whose names end in ".rom" or ".zip" without regard to case (or
// every file not hidden), sorted with strcasecmp.
std::vector<std::string> scanAndSort(const std::string& folder, bool everyFile = false);

// One readdir, nothing kept: how many regular files begin with prefix without regard to case.
int countBeginning(const std::string& folder, const char* prefix);

// The launcher's lookup of a short name: one readdir, nothing kept, each regular file tested
// for the short name's head (its first characters) and its extension without regard to case;
// how many have both.
int countHeadAndExtension(const std::string& folder, const char* head, const char* extension);

// GO: the names sharing the chosen one's first five characters counted (when prefix is not
// null), the command file put in place as every safe write does (a temporary file written,
// flushed to disk, renamed, the folder flushed) and the launcher started with posix_spawn.
// Returns the launcher's process, for the caller to reap.
int go(const std::string& folder, const char* prefix, const std::string& home);

// A list model over a plain vector of names.
class NamesModel : public QAbstractListModel {
public:
    explicit NamesModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setNames(std::vector<std::string> names);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<std::string> names_;
};

// The floor's list, the same in every case: view shows model in rows of one height, 200 by 300
// pixels. Shown by the caller.
void setUpList(QListView& view, NamesModel& model);

// Follows a folder as the program's lists do: changes gathered for a quarter of a second and
// read at most once a second; each re-read is scanAndSort into the model.
class Watch : public QObject {
public:
    Watch(const std::string& folder, NamesModel& model);
    ~Watch() override;
    int reReads() const { return reReads_; }

private:
    void changed();
    void reRead();

    std::string folder_;
    NamesModel& model_;
    int fd_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer gather_;
    QElapsedTimer sinceReRead_;
    int reReads_ = 0;
};

// Follows the mount table at the least a change can cost: the kernel's mark on it waited for
// in the event loop, and the table read once through the same descriptor, nothing else.
class MountTableWatch : public QObject {
public:
    MountTableWatch();
    ~MountTableWatch() override;
    int reads() const { return reads_; }

private:
    int fd_;
    int reads_ = 0;
};

} // namespace pelox::bench::floor
