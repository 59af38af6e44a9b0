/*
 * Measures a start from spawn to first painted list by running the program again as a child.
 * runAgain notes the clock, spawns the child and collects its output; the child opens either the
 * plain list or the real window, waits for a paint with rows, and prints the clock and its peak
 * memory. measureStartUp subtracts the two clock readings, which works because both processes read
 * the same monotonic clock.
 */
#include "start_up.h"

#include "floors.h"
#include "window/pelox_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pelox::bench {
namespace {

// Sees the list painted with its rows in it.
class PaintSeen : public QObject {
public:
    // A scroll area's rows are painted on its viewport, so the filter goes there and not on the
    // view.
    explicit PaintSeen(QListView& view) : view_(view) { view.viewport()->installEventFilter(this); }
    bool seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A paint of a view with no model or no rows doesn't count, as the list isn't there yet.
        if (event->type() == QEvent::Paint && view_.model() && view_.model()->rowCount() > 0)
            seen_ = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QListView& view_;
    bool seen_ = false;
};

void waitUntilPainted(const PaintSeen& seen) {
    QElapsedTimer limit;
    limit.start();
    // Gives up after 120 seconds; seen() is then still false and the child exits with 4.
    while (!seen.seen() && limit.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // stod skips the blanks after the six-character label and stops at the unit: 204800 kB
        // becomes 200.
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// The monotonic clock, which the parent and the child read alike.
double nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void runStartUpChildIfAsked(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "--start-up") != 0)
        return;
    const bool floor = std::strcmp(argv[2], "floor") == 0;
    const std::string folder = argv[3];
    if (!floor && chdir(folder.c_str()) != 0)
        std::_Exit(2);
    // Qt is told of the program name alone, so it doesn't parse the child's own arguments.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    bool painted = false;
    if (floor) {
        floor::NamesModel model;
        model.setNames(floor::scanAndSort(folder));
        QListView view;
        floor::setUpList(view, model);
        const PaintSeen seen(view);
        view.show();
        waitUntilPainted(seen);
        painted = seen.seen();
    } else {
        // never destroyed: its leaving would save settings, which is no part of starting
        auto* window = new window::Pelox;
        QListView* view = window->findChild<QListView*>(QStringLiteral("File1"));
        if (!view)
            std::_Exit(3);
        // In place before load and show, so the first paint can't be missed.
        const PaintSeen seen(*view);
        window->load();
        window->show();
        waitUntilPainted(seen);
        painted = seen.seen();
    }
    std::printf("%.3f %.3f\n", nowMilliseconds(), peakMegabytes());
    std::fflush(stdout);
    std::_Exit(painted ? 0 : 4);
}

ChildRun runAgain(std::vector<std::string> arguments) {
    ChildRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = "/proc/self/exe";
    std::vector<char*> argv{self.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    run.startedMs = nowMilliseconds();
    const int failed = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before the loop, or read would never report the
    // end of the output.
    close(out[1]);
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    if (failed != 0)
        return run;
    // Waited for only after the output is drained, so a child blocked on a full pipe can't hang
    // both.
    int status = 0;
    waitpid(child, &status, 0);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

StartUpRun measureStartUp(bool floor, const std::string& folder) {
    const ChildRun child = runAgain({"--start-up", floor ? "floor" : "program", folder});
    StartUpRun run;
    double painted = 0;
    if (std::sscanf(child.output.c_str(), "%lf %lf", &painted, &run.peakMegabytes) == 2)
        run.ok = child.ok;
    // Started at 5000 and painted at 5230.5 gives 230.5 ms; the figure means something only when
    // ok is true.
    run.milliseconds = painted - child.startedMs;
    return run;
}

} // namespace pelox::bench
