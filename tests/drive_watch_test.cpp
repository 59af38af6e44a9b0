#include "controls/controls.h"
#include "support/own_mounts.h"
#include "support/temp_folder.h"
#include "window/drive_watch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#ifdef __linux__
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace pelox::test {
namespace {

// The drive list takes a new list of drives, keeping its choice, and tells its view only of a
// list or a choice that moved.
TEST(DriveList, TakesNewDrivesAndTellsOnlyOfAChange) {
    controls::DriveList drives;
    int updates = 0;
    drives.updated.connect([&] { ++updates; });
    drives.setDrives({"/", "/media/a", "/media/b"});
    drives.setDrive("/media/b/roms");
    updates = 0;

    drives.setDrives({"/", "/media/a", "/media/b"});
    EXPECT_EQ(updates, 0);
    drives.setDrives({"/", "/media/b"});
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(drives.drive(), "/media/b");
    drives.setDrives({"/", "/media/c"}); // the chosen one went: the drive over it is chosen
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(drives.drive(), "/");
    drives.setDrives({"/", "/media/c"});
    EXPECT_EQ(updates, 2);
}

#ifdef __linux__
// Runs the event loop until done, or for at most milliseconds; a timer ticks every 10 ms and the
// longest wait between its ticks is kept, as the window would feel it.
struct Loop {
    bool ran = false;
    qint64 longestTickMs = 0;
};
Loop runUntil(const std::function<bool()>& done, int milliseconds) {
    Loop loop;
    QTimer tick;
    QElapsedTimer sinceTick, all;
    sinceTick.start();
    all.start();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        loop.longestTickMs = std::max(loop.longestTickMs, sinceTick.restart());
    });
    tick.start(10);
    while (!(loop.ran = done()) && all.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return loop;
}

// Each case mounts in a mount namespace of its own, with a drive watch on a fresh set of
// controls.
class FollowingDrives : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = OwnMounts::enter(); !why.empty())
            GTEST_SKIP() << why;
        watch_ = std::make_unique<window::DriveWatch>(controls_.Drive1, controls_.Dir1,
                                                      controls_.File1, nullptr);
        controls_.Drive1.updated.connect([this] { ++updates_; });
    }

    void TearDown() override { watch_.reset(); }

    void mountOn(const std::string& point, const char* source, const char* type,
                 unsigned long flags = 0, const char* data = "size=64k") {
        ASSERT_EQ(mounts_.mount(point, source, type, flags, data), "");
    }

    bool offered(const std::string& root) const {
        const std::vector<std::string>& drives = controls_.Drive1.drives();
        return std::find(drives.begin(), drives.end(), root) != drives.end();
    }

    // A FUSE share on point whose server never answers: the descriptor that ends it when
    // closed, or -1 and why there is none here.
    int mountSilentShare(const std::string& point, std::string& whyNot) {
        const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0) {
            whyNot = std::string("no /dev/fuse: ") + std::strerror(errno);
            return -1;
        }
        const std::string options =
            "fd=" + std::to_string(fuse) + ",rootmode=40000,user_id=0,group_id=0";
        whyNot = mounts_.mount(point, "silent", "fuse", MS_NOSUID | MS_NODEV, options.c_str());
        if (whyNot.empty())
            return fuse;
        close(fuse);
        whyNot = "no FUSE mount here: " + whyNot;
        return -1;
    }

    // Until the watch has read the table again after the last change.
    void readAgain(int reReadsBefore) {
        ASSERT_TRUE(runUntil([&] { return watch_->reReads() > reReadsBefore; }, 3000).ran);
    }

    TempFolder folder_;
    controls::Controls controls_;
    OwnMounts mounts_;
    std::unique_ptr<window::DriveWatch> watch_;
    int updates_ = 0;
};

// A mount that offers nothing new changes nothing the window shows: a kernel view is not looked
// at, a file mounted over a file is looked at once and left out.
TEST_F(FollowingDrives, AChangeThatOffersNothingNewLeavesTheDriveListAlone) {
    const std::vector<std::string> before = controls_.Drive1.drives();
    int reReads = watch_->reReads();
    mountOn(folder_.makeFolder("kernel"), "proc", "proc", 0, nullptr);
    readAgain(reReads);
    EXPECT_EQ(watch_->looks(), 0);

    reReads = watch_->reReads();
    mountOn(folder_.write("hosts", ""), folder_.write("other hosts", "").c_str(), nullptr, MS_BIND,
            nullptr);
    readAgain(reReads);
    EXPECT_EQ(watch_->looks(), 1);
    runUntil([] { return false; }, 300); // for the look's answer
    EXPECT_EQ(controls_.Drive1.drives(), before);
    EXPECT_EQ(updates_, 0);

    const std::string stick = folder_.makeFolder("stick");
    mountOn(stick, "tmpfs", "tmpfs");
    EXPECT_TRUE(runUntil([&] { return offered(stick); }, 3000).ran);
    EXPECT_EQ(watch_->looks(), 2); // only the one that came
    EXPECT_EQ(updates_, 1);
}

// A share whose server does not answer (here a FUSE mount whose server never replies) holds its
// look for as long as it likes; the window goes on, the share is not offered, a stick mounted
// meanwhile is, and the watch goes when the window does.
TEST_F(FollowingDrives, AShareThatDoesNotAnswerNeverHoldsTheWindow) {
    const std::string share = folder_.makeFolder("share");
    std::string whyNot;
    const int fuse = mountSilentShare(share, whyNot);
    if (fuse < 0)
        GTEST_SKIP() << whyNot;

    const Loop waited = runUntil([&] { return watch_->looks() == 1; }, 3000);
    ASSERT_TRUE(waited.ran);
    const std::string stick = folder_.makeFolder("stick");
    mountOn(stick, "tmpfs", "tmpfs");
    const Loop meanwhile = runUntil([&] { return offered(stick); }, 3000);
    EXPECT_TRUE(meanwhile.ran);
    EXPECT_FALSE(offered(share));
    EXPECT_LT(std::max(waited.longestTickMs, meanwhile.longestTickMs), 500);

    watch_.reset(); // at once, with the look still waiting
    close(fuse);    // the share's connection ends: its look answers, to no one
    runUntil([] { return false; }, 200);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A share that does not answer when the drive list is made (the window starting) holds it no
// more than a moment: it is offered at the mount table's word, as a network share is.
TEST_F(FollowingDrives, AShareThatDoesNotAnswerAtTheStartIsOfferedAtOnce) {
    const std::string share = folder_.makeFolder("share");
    std::string whyNot;
    const int fuse = mountSilentShare(share, whyNot);
    if (fuse < 0)
        GTEST_SKIP() << whyNot;
    QElapsedTimer made;
    made.start();
    const controls::DriveList drives;
    EXPECT_LT(made.elapsed(), 2000);
    const std::vector<std::string>& offeredNow = drives.drives();
    EXPECT_NE(std::find(offeredNow.begin(), offeredNow.end(), share), offeredNow.end());
    close(fuse); // the share's connection ends: the look still under way answers, to no one
    runUntil([] { return false; }, 200);
}
#endif

} // namespace
} // namespace pelox::test
