/*
 * Learns of volume changes from a descriptor where there is one and by asking on a timer
 * otherwise. Both ways end in gather_, whose timer runs the re-read.
 */
#include "window/drive_watch.h"

#include "window/report.h"

#include <QSocketNotifier>

namespace pelox::window {
namespace {

constexpr int GatherMs = 200;
constexpr int AtMostEveryMs = 1000;
constexpr int AskEveryMs = 1500;

} // namespace

DriveWatch::DriveWatch(controls::DriveList& drives, controls::FolderList& folders,
                       controls::FileList& files, QObject* parent)
    : QObject(parent), drives_(drives), folders_(folders), files_(files),
      gather_(GatherMs, AtMostEveryMs, [this] { reReadNow(); }) {
    if (changes_.descriptor() >= 0) {
        auto* signal = new QSocketNotifier(changes_.descriptor(), QSocketNotifier::Exception, this);
        connect(signal, &QSocketNotifier::activated, this, [this] { gather_.changed(); });
        return;
    }
    connect(&ask_, &QTimer::timeout, this, [this] {
        if (changes_.changed())
            gather_.changed();
    });
    // A change waits up to 1500 ms to be noticed and then normally 200 ms to be gathered, about
    // 1.7 seconds in all.
    ask_.start(AskEveryMs);
}

void DriveWatch::reReadNow() {
    // Said before the reading starts, so a change reported during it starts a new wait instead of
    // being dropped.
    gather_.handling();
    ++reReads_;
    guarded("follow the drives", [&] { drives_.refresh(); });
    // a drive that went took the open folder with it, unless its mount point is left
    guarded("open the folder above the one that went",
            [&] { controls::leaveGoneFolder(folders_, files_); });
}

} // namespace pelox::window
