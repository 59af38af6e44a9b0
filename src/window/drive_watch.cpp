#include "window/drive_watch.h"

#include "window/report.h"

#include <QSocketNotifier>
#include <algorithm>
#include <system_error>
#include <thread>

namespace pelox::window {
namespace {

constexpr int GatherMs = 0; // a change alone is read at once
constexpr int AtMostEveryMs = 1000;
constexpr int AskEveryMs = 1500;

} // namespace

class DriveWatch::Answers : public QObject {
public:
    DriveWatch* watch = nullptr; // of the window's thread alone
};

DriveWatch::DriveWatch(controls::DriveList& drives, controls::FolderList& folders,
                       controls::FileList& files, QObject* parent)
    : QObject(parent), drives_(drives), folders_(folders), files_(files),
      answers_(new Answers, [](Answers* answers) { answers->deleteLater(); }),
      gather_(GatherMs, AtMostEveryMs, [this] { reReadNow(); }) {
    answers_->watch = this;
    // What the drive list shows was looked at as it was made: that is every answer so far.
    guarded("follow the drives", [&] {
        const std::vector<std::string>& shown = drives_.drives();
        const std::vector<platform::ListedVolume> listed = changes_.listed();
        followed_.take(listed);
        for (const platform::ListedVolume& volume : listed)
            followed_.answered(volume.identity,
                               std::find(shown.begin(), shown.end(), volume.root) != shown.end());
    });
    if (changes_.descriptor() >= 0) {
        auto* signal = new QSocketNotifier(changes_.descriptor(), QSocketNotifier::Exception, this);
        connect(signal, &QSocketNotifier::activated, this, [this] { gather_.changed(); });
        return;
    }
    connect(&ask_, &QTimer::timeout, this, [this] {
        if (changes_.changed())
            gather_.changed();
    });
    ask_.start(AskEveryMs);
}

DriveWatch::~DriveWatch() {
    answers_->watch = nullptr;
}

void DriveWatch::reReadNow() {
    gather_.handling();
    ++reReads_;
    platform::FollowedVolumes::Read read;
    if (!guarded("follow the drives", [&] { read = followed_.take(changes_.listed()); }))
        return;
    for (const platform::ListedVolume& volume : read.toLookAt)
        lookAt(volume);
    if (read.changed)
        guarded("follow the drives", [&] { drives_.setDrives(followed_.volumes()); });
    // a drive that went took the open folder with it, unless its mount point is left
    if (read.went)
        guarded("open the folder above the one that went",
                [&] { controls::leaveGoneFolder(folders_, files_); });
}

void DriveWatch::lookAt(const platform::ListedVolume& volume) {
    ++looks_;
    try {
        std::thread([answers = answers_, root = volume.root, identity = volume.identity] {
            const bool answer = platform::volumeAnswers(root);
            QMetaObject::invokeMethod(
                answers.get(),
                [answers, identity, answer] {
                    if (answers->watch)
                        answers->watch->answered(identity, answer);
                },
                Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error& error) {
        // without a thread the volume is not looked at, and so not offered
        reportLine("follow the drives: cannot look at " + volume.root + ": " + error.what());
    }
}

void DriveWatch::answered(const std::string& identity, bool answers) {
    followed_.answered(identity, answers);
    guarded("follow the drives", [&] { drives_.setDrives(followed_.volumes()); });
}

} // namespace pelox::window
