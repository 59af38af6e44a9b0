#include "start_up.h"

#include "floors.h"
#include "window/pelox_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pelox::bench {
namespace {

// Sees the list painted with its rows in it.
class PaintSeen : public QObject {
public:
    explicit PaintSeen(QListView& view) : view_(view) { view.viewport()->installEventFilter(this); }
    bool seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && view_.model() && view_.model()->rowCount() > 0)
            seen_ = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QListView& view_;
    bool seen_ = false;
};

double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void waitUntilPainted(const PaintSeen& seen) {
    QElapsedTimer limit;
    limit.start();
    while (!seen.seen() && limit.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

void runStartUpChildIfAsked(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "--start-up") != 0)
        return;
    const bool floor = std::strcmp(argv[2], "floor") == 0;
    const std::string folder = argv[3];
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QElapsedTimer clock;
    bool painted = false;
    if (floor) {
        clock.start();
        floor::NamesModel model;
        model.setNames(floor::scanAndSort(folder));
        QListView view;
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(200, 300);
        const PaintSeen seen(view);
        view.show();
        waitUntilPainted(seen);
        painted = seen.seen();
    } else {
        if (chdir(folder.c_str()) != 0)
            std::_Exit(2);
        clock.start();
        // never destroyed: its leaving would save settings, which is no part of starting
        auto* window = new window::Pelox;
        QListView* view = window->findChild<QListView*>(QStringLiteral("File1"));
        if (!view)
            std::_Exit(3);
        const PaintSeen seen(*view);
        if (std::getenv("PELOX_BENCH_PHASES"))
            std::fprintf(stderr, "made %.1f\n", clock.nsecsElapsed() / 1e6);
        window->load();
        if (std::getenv("PELOX_BENCH_PHASES"))
            std::fprintf(stderr, "loaded %.1f\n", clock.nsecsElapsed() / 1e6);
        window->show();
        if (std::getenv("PELOX_BENCH_PHASES"))
            std::fprintf(stderr, "shown %.1f\n", clock.nsecsElapsed() / 1e6);
        waitUntilPainted(seen);
        painted = seen.seen();
    }
    const double milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::printf("%.3f %.3f\n", milliseconds, peakMegabytes());
    std::fflush(stdout);
    std::_Exit(painted ? 0 : 4);
}

StartUpRun measureStartUp(bool floor, const std::string& folder) {
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = "/proc/self/exe";
    std::string flag = "--start-up";
    std::string kind = floor ? "floor" : "program";
    std::string where = folder;
    char* const argv[] = {self.data(), flag.data(), kind.data(), where.data(), nullptr};
    pid_t child = -1;
    const int failed = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string said;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    if (failed != 0)
        return {};
    int status = 0;
    waitpid(child, &status, 0);
    StartUpRun run;
    if (std::sscanf(said.c_str(), "%lf %lf", &run.milliseconds, &run.peakMegabytes) == 2)
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace pelox::bench
