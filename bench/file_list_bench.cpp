// What grows with a user's collection, measured in the worst folder (every name shares its first
// characters) at 100,000 and at 1,000,000 files: start-up and its memory, GO and the launcher's
// lookup, a folder that keeps changing, the highlight moved by key. Each is compared, in the same
// run, with a floor written without the program's own code (floors.h), or with the same case on
// a folder of ten. Goals:
//   start-up within 1.2x its floor, its peak memory at 1,000,000 files within 1.25x the floor's;
//   GO on a long name and the launcher's lookup within 1.2x their floors;
//   GO on a name that is not shortened as fast at 1,000,000 files as at 10 (within 1.1x);
//   a download in the open folder: the watch added once, one scan a re-read, the longest stall
//   within 1.2x one floor re-read, the CPU within 1.2x the floor's;
//   a highlight move by key within 1.2x the floor;
//   a folder read from a share that answers each call after 2 ms stalls the window no longer
//   than the same read from the local disk;
//   files made beside the open folder wake the window no more than three idle seconds do.
#include "bench_fixtures.h"
#include "controls/controls.h"
#include "floors.h"
#include "frontend/front_end.h"
#include "launch/launch.h"
#include "launchfile/rom_listing.h"
#include "launchfile/rom_lookup.h"
#include "launchfile/short_name.h"
#include "lookup_runs.h"
#include "platform/names.h"
#include "start_up.h"
#include "support/held_share.h"
#include "textfiles/emulator_model.h"
#include "window/drive_list_view.h"
#include "window/drive_watch.h"
#include "window/file_list_view.h"
#include "window/folder_list_view.h"
#include "window/folder_watch.h"
#include "window/pelox_window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QListView>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pelox::bench;

namespace {

constexpr int Large = 1000000;
constexpr int Worst = 100000;

void atBothSizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(Worst)->Arg(Large);
}

int count(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

constexpr auto Patience = std::chrono::minutes(5); // for a read measured to its end

// Hands what the reader's threads found over on the event loop's next turn, as the window does,
// and no longer once it is gone.
class ReadsServed : public QObject {
public:
    explicit ReadsServed(pelox::controls::Reader& reader) : reader_(reader) {
        reader_.setWake([this] {
            QMetaObject::invokeMethod(
                this, [this] { reader_.service(); }, Qt::QueuedConnection);
        });
    }
    ~ReadsServed() override { reader_.setWake(nullptr); }
    ReadsServed(const ReadsServed&) = delete;
    ReadsServed& operator=(const ReadsServed&) = delete;

private:
    pelox::controls::Reader& reader_;
};

// The event loop's turns until list has its reading in.
void waitForReading(const pelox::controls::ReadList& list) {
    for (const auto end = std::chrono::steady_clock::now() + Patience;
         list.waiting() && std::chrono::steady_clock::now() < end;)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The program's folder and file lists in window, shown side by side as the window has them.
pelox::window::FileListView& showLists(QWidget& window, pelox::controls::Controls& controls) {
    auto* folders = new pelox::window::FolderListView(controls.Dir1, &window);
    auto* files = new pelox::window::FileListView(controls.File1, &window);
    folders->setGeometry(0, 0, 200, 300);
    files->setGeometry(200, 0, 200, 300);
    window.show();
    return *files;
}

// --- Listing the folder.

void ScanFloor(benchmark::State& state) {
    const std::string& folder = gameTitleFolder(count(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(floor::scanAndSort(folder).data());
}
BENCHMARK(ScanFloor)->Apply(atBothSizes)->Unit(benchmark::kMillisecond);

void FileListRefresh(benchmark::State& state) {
    pelox::controls::FileList files;
    files.setPath(gameTitleFolder(count(state)));
    files.setPattern(RomPattern);
    for (auto _ : state) {
        files.refresh();
        benchmark::DoNotOptimize(files.listCount());
    }
    state.counters["names"] = files.listCount();
}
BENCHMARK(FileListRefresh)->Apply(atBothSizes)->Unit(benchmark::kMillisecond);

// --- Start-up, each in a process of its own.

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

using Clock = std::chrono::steady_clock;

// The processor time this thread has spent.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The floor and the program taken in turn, each iteration one of each, so that a machine busier
// for a while slows both alike: the iteration's time is the program's, and the counters give the
// medians of both. Each step returns why it failed, empty when it did not.
void inTurn(benchmark::State& state, const std::function<std::string()>& floorStep,
            const std::function<std::string()>& programStep) {
    std::vector<double> floorMs, programMs;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::string why = floorStep();
        floorMs.push_back(millisecondsSince(start));
        const auto between = Clock::now();
        why += programStep();
        programMs.push_back(millisecondsSince(between));
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(programMs.back() / 1000);
    }
    state.counters["floor_ms"] = median(floorMs);
    state.counters["program_ms"] = median(programMs);
}

// The floor and the program, each in a process of its own, taken in turn so that a machine busier
// for a while slows both alike: counters give the medians of each one's time and peak memory.
void inTurnInProcesses(benchmark::State& state, const std::function<StartUpRun()>& floorRun,
                       const std::function<StartUpRun()>& programRun, const char* failure) {
    std::vector<double> floorMs, programMs, floorMb, programMb;
    for (auto _ : state) {
        const StartUpRun floor = floorRun();
        const StartUpRun program = programRun();
        if (!floor.ok || !program.ok) {
            state.SkipWithError(failure);
            break;
        }
        floorMs.push_back(floor.milliseconds);
        programMs.push_back(program.milliseconds);
        floorMb.push_back(floor.peakMegabytes);
        programMb.push_back(program.peakMegabytes);
        state.SetIterationTime(program.milliseconds / 1000);
    }
    state.counters["floor_ms"] = median(floorMs);
    state.counters["program_ms"] = median(programMs);
    state.counters["floor_peak_mb"] = median(floorMb);
    state.counters["program_peak_mb"] = median(programMb);
}

// The floor's start-up and the program's: the program's window in a home whose emulator's ROM
// folder is the big one, up to its ROM list painted.
void StartUp(benchmark::State& state) {
    const std::string& roms = gameTitleFolder(count(state));
    const std::string& home = homeFolder(count(state));
    inTurnInProcesses(
        state, [&] { return measureStartUp(true, roms); },
        [&] { return measureStartUp(false, home); }, "a start-up did not paint its list");
}
BENCHMARK(StartUp)
    ->Apply(atBothSizes)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

class QuietHost : public pelox::frontend::Host {
public:
    void tellUser(const std::string&) override {}
    ChangedFileAnswer askAboutChangedFile(const std::string&) override {
        return ChangedFileAnswer::Keep;
    }
    void showUser(const std::string&) override {}
    void watchLaunch(int) override {}
    void endProgram() override {}
};

// Switching to an emulator whose ROM folder is the big one (its settings saved first), up to
// what the window shows.
void LoadEmulator(benchmark::State& state) {
    if (chdir(homeFolder(count(state)).c_str()) != 0)
        state.SkipWithError("cannot enter the home folder");
    pelox::controls::Controls controls;
    QuietHost host;
    pelox::frontend::FrontEnd frontEnd(controls, host);
    frontEnd.startUp();
    bool forward = false;
    controls.reader.finish(Patience);
    for (auto _ : state) {
        forward ? frontEnd.nextEmulator() : frontEnd.previousEmulator();
        forward = !forward;
        controls.reader.finish(Patience); // the ROM folder read, as the window shows it
        benchmark::DoNotOptimize(controls.File1.listCount());
        benchmark::DoNotOptimize(controls.Dir1.listCount());
    }
    state.counters["names"] = controls.File1.listCount();
}
BENCHMARK(LoadEmulator)->Apply(atBothSizes)->Unit(benchmark::kMillisecond);

// --- GO and the launcher's lookup.

// The file GO and the lookup take on a long name: the one in the middle of the ROM list.
std::string middleName(const std::string& folder) {
    pelox::controls::FileList files;
    files.setPath(folder);
    files.setPattern(RomPattern);
    return files.names()[files.names().size() / 2];
}

// Launchers started and not reaped yet; reaped without waiting, as the window does.
void reapEnded(std::vector<int>& started, bool wait) {
    std::erase_if(started, [&](int child) {
        return child > 0 && waitpid(child, nullptr, wait ? 0 : WNOHANG) != 0;
    });
}

// GO on the chosen file of a folder of count files: the command file written and the launcher
// started, as the button does, in a process that holds the ROM list.
class GoCase {
public:
    GoCase(int count, const std::string& chosen) : roms_(gameTitleFolder(count)) {
        controls_.File1.setPattern(RomPattern);
        controls_.File1.setPath(roms_);
        controls_.Dir1.setPath(roms_);
        controls_.Text3.setText(fs::temp_directory_path().string());
        controls_.reader.finish(std::chrono::minutes(5));
        const auto& names = controls_.File1.names();
        const auto found = std::find(names.begin(), names.end(), chosen);
        if (found != names.end())
            controls_.File1.setListIndex(static_cast<int>(found - names.begin()));
        model_.ExtCount = 2;
        model_.Extension[1] = "ROM";
        model_.Extension[2] = "ZIP";
        model_.EmuCommand = "EMU";
        model_.CommandMode = 1;
    }
    bool chosen() const { return controls_.File1.listIndex() >= 0; }
    int listed() const { return controls_.File1.listCount(); }

    // Empty when the launcher was started, else why not. The look at the folder a long name
    // needs is waited for, as the window's event loop would.
    std::string run() {
        pelox::launch::LaunchResult result;
        pelox::launch::launch(model_, roms_, controls_,
                              [&](const pelox::launch::LaunchResult& answer) { result = answer; });
        controls_.reader.finish(std::chrono::minutes(5));
        if (result.reportChannel >= 0)
            close(result.reportChannel);
        if (result.outcome != pelox::launch::LaunchResult::Outcome::Started)
            return result.message.empty() ? "not started" : result.message;
        return {};
    }

private:
    std::string roms_;
    pelox::controls::Controls controls_;
    pelox::textfiles::EmulatorModel model_;
};

// GO on a name that is not shortened, in a process that holds the ROM list of a folder of count
// files as the window does, and so is as large as that list makes it: this program run again.
constexpr int GoRepeats = 21;

// The child: GO GoRepeats times; prints the medians of its time and of its processor time, in ms.
void runGoChildIfAsked(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--go") != 0)
        return;
    if (chdir(goHome().c_str()) != 0)
        std::_Exit(2);
    GoCase goCase(std::atoi(argv[2]), ShortRomName);
    if (!goCase.chosen())
        std::_Exit(3);
    std::vector<double> times, processor;
    for (int i = 0; i < GoRepeats; ++i) {
        const auto start = Clock::now();
        const double cpuStart = threadSeconds();
        if (!goCase.run().empty())
            std::_Exit(4);
        times.push_back(millisecondsSince(start));
        processor.push_back(1000 * (threadSeconds() - cpuStart));
    }
    std::printf("%.4f %.4f\n", median(times), median(processor));
    std::fflush(stdout);
    std::_Exit(0);
}

// The child at 10 files and at 1,000,000 taken in turn, so that a disk slower for a while (GO
// waits for pelox.cmd to reach it) slows both alike.
void GoShortName(benchmark::State& state) {
    std::vector<double> small, large, smallCpu, largeCpu;
    for (auto _ : state) {
        for (const int size : {10, Large}) {
            const ChildRun child = runAgain({"--go", std::to_string(size)});
            double ms = 0, cpu = 0;
            if (!child.ok || std::sscanf(child.output.c_str(), "%lf %lf", &ms, &cpu) != 2) {
                state.SkipWithError("GO did not start the launcher");
                return;
            }
            (size == 10 ? small : large).push_back(ms);
            (size == 10 ? smallCpu : largeCpu).push_back(cpu);
        }
        state.SetIterationTime(large.back() / 1000);
    }
    state.counters["ms_at_10"] = median(small);
    state.counters["ms_at_1000000"] = median(large);
    // the time GO's own thread spent: a fork of the window shows here, as the disk does not
    state.counters["cpu_ms_at_10"] = median(smallCpu);
    state.counters["cpu_ms_at_1000000"] = median(largeCpu);
}
BENCHMARK(GoShortName)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// GO on the file in the middle of the ROM list, whose short name is numbered among most of the
// folder, against GO's floor.
void GoLongName(benchmark::State& state) {
    if (chdir(goHome().c_str()) != 0)
        state.SkipWithError("cannot enter the home folder");
    const std::string& roms = gameTitleFolder(count(state));
    GoCase goCase(count(state), middleName(roms));
    if (!goCase.chosen()) {
        state.SkipWithError("the chosen file is not listed");
        return;
    }
    std::vector<int> started;
    inTurn(
        state,
        [&] {
            started.push_back(floor::go(roms, NamePrefix, goHome()));
            reapEnded(started, false);
            return std::string();
        },
        [&] { return goCase.run(); });
    reapEnded(started, true);
    state.counters["listed"] = goCase.listed();
}
BENCHMARK(GoLongName)->Apply(atBothSizes)->UseManualTime()->Unit(benchmark::kMillisecond);

// The launcher finding that file by the short name GO gives it, against one readdir that tests
// each name; and the most memory it held for it.
void LauncherLookup(benchmark::State& state) {
    const std::string& roms = gameTitleFolder(count(state));
    const std::vector<std::string> extensions = {"ROM", "ZIP"};
    const std::string chosen = middleName(roms);
    const std::string shortName = pelox::launchfile::shortRomName(
        pelox::launchfile::fileRomEntry(chosen),
        pelox::launchfile::romFileListing(roms, extensions,
                                          pelox::launchfile::numberingPrefix(chosen)));
    inTurn(
        state,
        [&] {
            benchmark::DoNotOptimize(floor::countBeginning(roms, NamePrefix));
            return std::string();
        },
        [&] {
            const auto found = pelox::launchfile::lookUpRom(shortName, roms, false, extensions);
            return found && found->name == chosen ? std::string()
                                                  : "the lookup found the wrong file";
        });
    // counted once more after the timed ones, as counting slows every allocation down
    const CountedAllocations counted;
    benchmark::DoNotOptimize(pelox::launchfile::lookUpRom(shortName, roms, false, extensions));
    state.counters["peak_bytes"] = static_cast<double>(counted.peakBytes());
    state.counters["number"] = std::stod(shortName.substr(shortName.find('~') + 1));
}
BENCHMARK(LauncherLookup)->Apply(atBothSizes)->UseManualTime()->Unit(benchmark::kMillisecond);

// The files the lookup of a "Game T~N.rom" chooses among in the colliding folder, in name order,
// each with its short name: every ROM file whose extension is the one (its head is the folder's).
struct Candidates {
    std::vector<std::string> names;
    std::vector<std::string> shortNames;
};

const Candidates& collidingCandidates(int count) {
    static std::map<int, Candidates> made;
    Candidates& candidates = made[count];
    if (candidates.names.empty()) {
        const std::vector<pelox::launchfile::RomEntry> listing =
            pelox::launchfile::romFileListing(collidingFolder(count), {"ROM", "ZIP"});
        const std::vector<std::string> shortNames = pelox::launchfile::shortRomNames(listing);
        for (std::size_t i = 0; i < listing.size(); ++i) {
            if (pelox::platform::equalsNoCase(listing[i].extension, CollidingExtension)) {
                candidates.names.push_back(listing[i].name);
                candidates.shortNames.push_back(shortNames[i]);
            }
        }
    }
    return candidates;
}

// Which of the candidates a case takes: the first, the middle or the last in name order.
std::size_t chosenPlace(const Candidates& candidates, int which) {
    const std::size_t size = candidates.names.size();
    return which == 0 ? 0 : which == 1 ? size / 2 : size - 1;
}

// The floor and work on a short name, each in a launcher's process of its own.
void inTurnInChildren(benchmark::State& state, NameWork work, const std::string& folder,
                      const std::string& chosen, const std::string& shortName) {
    inTurnInProcesses(
        state, [&] { return measureNameWork(NameWork::Floor, folder, chosen, shortName); },
        [&] { return measureNameWork(work, folder, chosen, shortName); },
        "a run found no file or the wrong one");
}

// The launcher finding the first, the middle and the last of the candidates by its short name
// in the colliding folder, each run a launcher's own process; and the bytes of the names it
// must keep, those up to the one it finds.
void WorstLookup(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const Candidates& candidates = collidingCandidates(size);
    const std::size_t place = chosenPlace(candidates, static_cast<int>(state.range(1)));
    double namesBytes = 0;
    for (std::size_t i = 0; i <= place; ++i)
        namesBytes += static_cast<double>(candidates.names[i].size());
    inTurnInChildren(state, NameWork::Lookup, collidingFolder(size), candidates.names[place],
                     candidates.shortNames[place]);
    state.counters["names_mb"] = namesBytes / (1024 * 1024);
    state.counters["number"] = static_cast<double>(place + 1);
}
BENCHMARK(WorstLookup)
    ->ArgsProduct({{Worst, Large}, {0, 1, 2}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// GO's count of the middle candidate's short name in the colliding folder, against the same
// floor.
void WorstCount(benchmark::State& state) {
    const int size = count(state);
    const Candidates& candidates = collidingCandidates(size);
    const std::size_t place = chosenPlace(candidates, 1);
    inTurnInChildren(state, NameWork::Count, collidingFolder(size), candidates.names[place],
                     candidates.shortNames[place]);
}
BENCHMARK(WorstCount)
    ->Apply(atBothSizes)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- A folder that keeps changing.

void removeIncoming(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("incoming "))
            fs::remove(entry.path());
    }
}

// Runs change every few milliseconds for three seconds in a thread of its own while the event
// loop runs, and a little longer, for the last gathered change. Gives the seconds it ran and the
// longest single turn of the loop.
struct LoopRun {
    double seconds = 0;
    double longestTurnMs = 0;
};
LoopRun runLoopWhile(const std::function<void()>& change, std::chrono::milliseconds every) {
    const auto seconds = std::chrono::seconds(3);
    std::thread changing([&] {
        for (const auto end = Clock::now() + seconds; Clock::now() < end;) {
            change();
            std::this_thread::sleep_for(every);
        }
    });
    LoopRun run;
    const auto start = Clock::now();
    while (Clock::now() - start < seconds + std::chrono::milliseconds(1200)) {
        const auto before = Clock::now();
        QApplication::processEvents();
        run.longestTurnMs =
            std::max(run.longestTurnMs,
                     std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    changing.join();
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

// One re-read of the floor's list as the user sees it, in the folder as the download left it: the
// folder scanned, the model reset, the list painted. The median of three.
double floorReRead(const std::string& folder) {
    floor::NamesModel model;
    QListView view;
    floor::setUpList(view, model);
    view.show();
    QApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        model.setNames(floor::scanAndSort(folder));
        QApplication::processEvents();
        times.push_back(millisecondsSince(start));
    }
    return median(times);
}

// A download under way in the open ROM folder: a new file every 10 ms for three seconds, while
// the event loop runs. Measures the longest single turn of the loop, the share of a core the
// loop took, and the scans of the folder a re-read made.
struct DownloadSeen {
    double longestTurnMs = 0;
    double cpuPercent = 0;
    int reReads = 0;
    double scansPerReRead = 0;
    int watchesAdded = 0;
};

// What make() set up to follow folder (it returns how many re-reads it made) saw of a download.
DownloadSeen followDownload(const std::string& folder,
                            const std::function<std::function<int()>()>& make) {
    const int watchesBefore = watchesOf(folder);
    const std::function<int()> reReads = make();
    QApplication::processEvents();
    const int scansBefore = scansOf(folder);
    const int reReadsBefore = reReads();
    const double cpuStart = threadSeconds();
    int incoming = 0;
    const LoopRun run = runLoopWhile(
        [&] { std::ofstream(folder + "/incoming " + std::to_string(incoming++) + ".rom") << 'x'; },
        std::chrono::milliseconds(10));
    DownloadSeen seen;
    seen.cpuPercent = 100 * (threadSeconds() - cpuStart) / run.seconds;
    seen.longestTurnMs = run.longestTurnMs;
    seen.reReads = reReads() - reReadsBefore;
    seen.scansPerReRead =
        seen.reReads > 0 ? static_cast<double>(scansOf(folder) - scansBefore) / seen.reReads : 0;
    seen.watchesAdded = watchesOf(folder) - watchesBefore;
    removeIncoming(folder);
    return seen;
}

// The floor's list following the download, then the program's two lists on the folder, shown,
// following it as the window does from the moment the window is made, the folder opened as a
// load opens it; and one floor re-read after.
void Download(benchmark::State& state) {
    const std::string& folder = gameTitleFolder(count(state));
    removeIncoming(folder);
    for (auto _ : state) {
        DownloadSeen floorSeen, programSeen;
        {
            floor::NamesModel model;
            QListView view;
            std::unique_ptr<floor::Watch> watch;
            floorSeen = followDownload(folder, [&] {
                model.setNames(floor::scanAndSort(folder));
                floor::setUpList(view, model);
                view.show();
                watch = std::make_unique<floor::Watch>(folder, model);
                return [&] { return watch->reReads(); };
            });
        }
        {
            pelox::controls::Controls controls;
            const ReadsServed served(controls.reader);
            QWidget window;
            std::unique_ptr<pelox::window::FolderWatch> watch;
            programSeen = followDownload(folder, [&] {
                watch = std::make_unique<pelox::window::FolderWatch>(controls.Dir1, controls.File1,
                                                                     nullptr);
                controls.File1.setPattern(RomPattern);
                controls.Dir1.setPath(folder);
                controls.File1.setPath(folder);
                showLists(window, controls);
                waitForReading(controls.File1);
                return [&] { return watch->reReads(); };
            });
            watch.reset();
        }
        state.counters["floor_longest_turn_ms"] = floorSeen.longestTurnMs;
        state.counters["floor_cpu_percent"] = floorSeen.cpuPercent;
        state.counters["floor_re_reads"] = floorSeen.reReads;
        state.counters["longest_turn_ms"] = programSeen.longestTurnMs;
        state.counters["cpu_percent"] = programSeen.cpuPercent;
        state.counters["re_reads"] = programSeen.reReads;
        state.counters["scans_per_re_read"] = programSeen.scansPerReRead;
        state.counters["watches_added"] = programSeen.watchesAdded;
        state.counters["floor_re_read_ms"] = floorReRead(folder);
    }
}
BENCHMARK(Download)->Apply(atBothSizes)->Iterations(1)->Unit(benchmark::kMillisecond);

// Once for the whole bench: mounts made after it are the bench's own.
bool ownMountNamespace() {
    static const bool own = unshare(CLONE_NEWNS) == 0 &&
                            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

// Mounts that come and go: a tmpfs mounted and unmounted every 10 ms for three seconds, in a
// mount namespace of the bench's own. The drive list reads the table at most about once a
// second, and the event loop stays free between reads. Needs root.
void FollowingMountChurn(benchmark::State& state) {
    if (geteuid() != 0) {
        state.SkipWithError("mounting needs root");
        return;
    }
    if (!ownMountNamespace()) {
        state.SkipWithError("no mount namespace of its own");
        return;
    }
    const fs::path point = fs::temp_directory_path() / "pelox-bench-stick";
    fs::create_directories(point);
    for (auto _ : state) {
        pelox::controls::Controls controls;
        pelox::window::DriveWatch watch(controls.Drive1, controls.Dir1, controls.File1, nullptr);
        QApplication::processEvents();

        bool mounted = false;
        const LoopRun run = runLoopWhile(
            [&] {
                if (mounted)
                    umount2(point.c_str(), MNT_DETACH);
                else
                    mount("tmpfs", point.c_str(), "tmpfs", 0, "size=64k");
                mounted = !mounted;
            },
            std::chrono::milliseconds(5));
        if (mounted)
            umount2(point.c_str(), MNT_DETACH);
        state.counters["re_reads_per_s"] = watch.reReads() / run.seconds;
        state.counters["longest_turn_ms"] = run.longestTurnMs;
    }
    fs::remove(point);
}
BENCHMARK(FollowingMountChurn)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- A share that answers slowly, and files made beside the open folder.

// The longest turn of the event loop from the moment the lists are set on folder until both
// show its reading, and how long that took: the program's two lists, shown, as the window has
// them.
struct ReadSeen {
    double longestTurnMs = 0;
    double answeredMs = 0;
    int rows = 0;
};
ReadSeen readWhileTheLoopRuns(const std::string& folder) {
    pelox::controls::Controls controls;
    const ReadsServed served(controls.reader);
    QWidget window;
    const pelox::window::FileListView& files = showLists(window, controls);
    QApplication::processEvents();
    ReadSeen seen;
    const auto start = Clock::now();
    controls.File1.setPattern(RomPattern);
    controls.Dir1.setPath(folder);
    controls.File1.setPath(folder);
    while (
        (controls.File1.waiting() || controls.Dir1.waiting() || files.model()->rowCount() == 0) &&
        Clock::now() - start < Patience) {
        const auto before = Clock::now();
        QApplication::processEvents();
        seen.longestTurnMs = std::max(seen.longestTurnMs, millisecondsSince(before));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    seen.answeredMs = millisecondsSince(start);
    seen.rows = files.model()->rowCount();
    return seen;
}

// The ROM folder of 100,000 files on a share that answers each call after 2 ms (the tests' own
// FUSE file system, in a mount namespace of the bench's own), against the same folder on the
// local disk: the window's longest stall while it is read. Needs root and /dev/fuse.
void ShareRead(benchmark::State& state) {
    if (const std::string why = pelox::test::HeldShare::unavailable(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::string& folder = gameTitleFolder(count(state));
    const fs::path point = fs::temp_directory_path() / "pelox-bench-share";
    fs::create_directories(point);
    for (auto _ : state) {
        const ReadSeen local = readWhileTheLoopRuns(folder);
        ReadSeen shared;
        {
            const pelox::test::HeldShare share(folder, point.string(), false, 2);
            shared = readWhileTheLoopRuns(point.string());
        }
        if (shared.rows != local.rows || local.rows == 0) {
            state.SkipWithError("the share did not list what the disk does");
            break;
        }
        state.counters["local_longest_turn_ms"] = local.longestTurnMs;
        state.counters["local_answer_ms"] = local.answeredMs;
        state.counters["share_longest_turn_ms"] = shared.longestTurnMs;
        state.counters["share_answer_ms"] = shared.answeredMs;
        state.counters["rows"] = shared.rows;
    }
    fs::remove(point);
}
BENCHMARK(ShareRead)->Arg(Worst)->Iterations(3)->Unit(benchmark::kMillisecond);

// How often the event loop woke in three seconds, while change ran meanwhile in a thread of its
// own: each wakeup is a return from its wait for events.
int wakeupsWhile(const std::function<void()>& change) {
    int wakeups = 0;
    const QMetaObject::Connection counting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakeups; });
    std::thread changing(change);
    QEventLoop loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    changing.join();
    QObject::disconnect(counting);
    return wakeups;
}

// 2,000 files made and removed beside the open ROM folder, in the folder that holds it, while the
// lists show the ROM folder and follow it: the window's wakeups, against three idle seconds and
// against a watcher that reports the entries of the folders above as well (as the window's
// watch did before).
void FilesMadeBeside(benchmark::State& state) {
    const fs::path above = fs::temp_directory_path() / "pelox-bench-beside";
    fs::remove_all(above);
    fs::create_directories(above / "roms");
    std::ofstream(above / "roms/game.rom") << 'x';
    const auto churn = [&] {
        for (int i = 0; i < 2000; ++i) {
            const fs::path made = above / ("made " + std::to_string(i) + ".tmp");
            std::ofstream(made) << 'x';
            fs::remove(made);
        }
    };
    for (auto _ : state) {
        {
            pelox::controls::Controls controls;
            const ReadsServed served(controls.reader);
            const pelox::window::FolderWatch watch(controls.Dir1, controls.File1, nullptr);
            controls.Dir1.setPath((above / "roms").string());
            controls.reader.finish(Patience);
            wakeupsWhile([] {}); // the first reading's own re-read, if any
            state.counters["idle_wakeups"] = wakeupsWhile([] {});
            state.counters["wakeups"] = wakeupsWhile(churn);
        }
        QFileSystemWatcher entries;
        entries.addPaths({QString::fromStdString(above.string()),
                          QString::fromStdString((above / "roms").string())});
        QObject::connect(&entries, &QFileSystemWatcher::directoryChanged, [] {});
        state.counters["entries_watcher_wakeups"] = wakeupsWhile(churn);
    }
    fs::remove_all(above);
}
BENCHMARK(FilesMadeBeside)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- A mount change a second, in a mount namespace of the bench's own (made by the case above
// or here). What the window's thread, and the threads it starts, spend on each, and how often
// that thread wakes, against the floor's one read of the mount table.

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// How often this thread has waited and been woken.
long wakeupsOfThisThread() {
    std::ifstream status("/proc/thread-self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("voluntary_ctxt_switches:"))
            return std::stol(line.substr(line.find(':') + 1));
    }
    return 0;
}

struct MountChangesSeen {
    double cpuMsEach = 0;
    double wakeupsEach = 0;
    int reads = 0;
};

constexpr int MountChanges = 8; // mounted and undone by turns: each run starts as it ends

// The event loop waiting while a thread of the bench's own mounts on point every second (a
// kernel view of the processes, which the drive list leaves out, or a tmpfs, which it shows) and
// undoes it the next. The mounting thread's own time is left out.
MountChangesSeen followMountChanges(const fs::path& point, bool shown,
                                    const std::function<int()>& reads) {
    // what a window shown just before does once (its first paint) is no part of a change
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    const int readsBefore = reads();
    QEventLoop loop;
    QTimer::singleShot(MountChanges * 1000 + 500, &loop, &QEventLoop::quit);
    double mounterSeconds = 0;
    const double processStart = processSeconds();
    const long wakeupsStart = wakeupsOfThisThread();
    std::thread mounter([&] {
        const double start = threadSeconds();
        for (int change = 0; change < MountChanges; ++change) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (change % 2 == 1)
                umount2(point.c_str(), MNT_DETACH);
            else if (shown)
                mount("tmpfs", point.c_str(), "tmpfs", 0, "size=64k");
            else
                mount("proc", point.c_str(), "proc", 0, nullptr);
        }
        mounterSeconds = threadSeconds() - start;
    });
    loop.exec();
    mounter.join();
    MountChangesSeen seen;
    seen.cpuMsEach = 1000 * (processSeconds() - processStart - mounterSeconds) / MountChanges;
    seen.wakeupsEach = static_cast<double>(wakeupsOfThisThread() - wakeupsStart) / MountChanges;
    seen.reads = reads() - readsBefore;
    return seen;
}

// A mount change a second, the floor's and the program's in turn, each in a window shown: the
// program's drive list followed by its watch. Arg 0: a mount the drive list leaves out, so nothing
// shown changes (the case held to the floor); 1: one it shows, and so paints.
void MountChange(benchmark::State& state) {
    if (geteuid() != 0 || !ownMountNamespace()) {
        state.SkipWithError("mounting needs root and a mount namespace of the bench's own");
        return;
    }
    const bool shown = state.range(0) == 1;
    const fs::path point = fs::temp_directory_path() / "pelox-bench-mount";
    fs::create_directories(point);
    std::vector<double> floorCpu, programCpu, floorWakeups, programWakeups;
    int floorReads = 0, programReads = 0;
    for (auto _ : state) {
        {
            // the same window, a plain drop-down in it, for each wakeup costs more in a process
            // that shows one
            QWidget window;
            auto* drives = new QComboBox(&window);
            drives->addItem(QStringLiteral("/"));
            drives->setGeometry(0, 0, 200, 24);
            window.show();
            floor::MountTableWatch watch;
            const MountChangesSeen seen =
                followMountChanges(point, shown, [&] { return watch.reads(); });
            floorCpu.push_back(seen.cpuMsEach);
            floorWakeups.push_back(seen.wakeupsEach);
            floorReads += seen.reads;
        }
        {
            pelox::controls::Controls controls;
            QWidget window;
            auto* drives = new pelox::window::DriveListView(controls.Drive1, &window);
            drives->setGeometry(0, 0, 200, 24);
            window.show();
            pelox::window::DriveWatch watch(controls.Drive1, controls.Dir1, controls.File1,
                                            nullptr);
            const MountChangesSeen seen =
                followMountChanges(point, shown, [&] { return watch.reReads(); });
            programCpu.push_back(seen.cpuMsEach);
            programWakeups.push_back(seen.wakeupsEach);
            programReads += seen.reads;
        }
        state.SetIterationTime(programCpu.back() / 1000);
    }
    state.counters["floor_cpu_ms"] = median(floorCpu);
    state.counters["program_cpu_ms"] = median(programCpu);
    state.counters["floor_wakeups"] = median(floorWakeups);
    state.counters["program_wakeups"] = median(programWakeups);
    state.counters["floor_reads"] = floorReads;
    state.counters["program_reads"] = programReads;
    fs::remove(point);
}
// one turn of the floor and of the program a repetition: --benchmark_repetitions gives medians
BENCHMARK(MountChange)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- The highlight moved by the arrow keys, a hundred rows down and a hundred up, in a list of
// every file of the folder: past the first few, every move scrolls the list.

void pressArrows(benchmark::State& state, QListView& view) {
    view.setFocus();
    QApplication::processEvents();
    int moves = 0;
    for (auto _ : state) {
        const auto key = (moves++ / 100) % 2 == 0 ? Qt::Key_Down : Qt::Key_Up;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(&view, &release);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    state.counters["rows"] = view.model()->rowCount();
}

void KeyMoveFloor(benchmark::State& state) {
    floor::NamesModel model;
    model.setNames(floor::scanAndSort(gameTitleFolder(count(state)), true));
    QListView view;
    floor::setUpList(view, model);
    view.show();
    view.setCurrentIndex(model.index(model.rowCount() / 2));
    pressArrows(state, view);
}
BENCHMARK(KeyMoveFloor)->Apply(atBothSizes)->Unit(benchmark::kMicrosecond);

// In the program's window, its ROM list showing every file of the folder.
void KeyMove(benchmark::State& state) {
    if (chdir(homeFolder(count(state)).c_str()) != 0)
        state.SkipWithError("cannot enter the home folder");
    pelox::window::Pelox window;
    window.load();
    window.show();
    pelox::controls::FileList& files = window.controls().File1;
    files.setPattern("*.*");
    waitForReading(files);
    QApplication::processEvents();
    files.setListIndex(files.listCount() / 2);
    QApplication::processEvents();
    auto* view = window.findChild<QListView*>(QStringLiteral("File1"));
    if (!view) {
        state.SkipWithError("no ROM list in the window");
        return;
    }
    pressArrows(state, *view);
}
BENCHMARK(KeyMove)->Apply(atBothSizes)->Unit(benchmark::kMicrosecond);

// --- The folder list.

void FolderListRead(benchmark::State& state) {
    pelox::controls::Controls controls;
    controls.Dir1.setPath(subfolderFolder(count(state)));
    for (auto _ : state) {
        controls.Dir1.refresh();
        controls.reader.finish(Patience);
        benchmark::DoNotOptimize(controls.Dir1.listCount());
    }
    state.counters["subfolders"] = controls.Dir1.listCount();
}
BENCHMARK(FolderListRead)->Arg(Worst)->Unit(benchmark::kMillisecond);

void SubfolderRawReaddir(benchmark::State& state) {
    const std::string& folder = subfolderFolder(count(state));
    for (auto _ : state) {
        int entries = 0;
        DIR* dir = opendir(folder.c_str());
        while (const dirent* entry = readdir(dir))
            entries += entry->d_name[0] != '.';
        closedir(dir);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(SubfolderRawReaddir)->Arg(Worst)->Unit(benchmark::kMillisecond);

// Prints how each measurement compares with its floor after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // with repetitions, the median stands for the case
        for (const Run& run : runs) {
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            if (!median && medians_.count(name))
                continue;
            if (median)
                medians_.insert(name);
            times_[name] = run.GetAdjustedRealTime();
            for (const auto& [counter, value] : run.counters)
                counters_[name + " " + counter] = value.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %12s %12s %8s  %s\n", "case", "measured", "floor", "ratio", "goal");
        for (const char* size : {"100000", "1000000"}) {
            const std::string n = size;
            row("start-up, " + n, counter("StartUp/" + n, "program_ms"),
                counter("StartUp/" + n, "floor_ms"), 1.2);
            row("start-up peak memory (MB), " + n, counter("StartUp/" + n, "program_peak_mb"),
                counter("StartUp/" + n, "floor_peak_mb"), n == "1000000" ? 1.25 : 0);
            row("GO on a long name, " + n, counter("GoLongName/" + n, "program_ms"),
                counter("GoLongName/" + n, "floor_ms"), 1.2);
            row("launcher lookup, " + n, counter("LauncherLookup/" + n, "program_ms"),
                counter("LauncherLookup/" + n, "floor_ms"), 1.2);
            row("download: longest stall, " + n, counter("Download/" + n, "longest_turn_ms"),
                counter("Download/" + n, "floor_re_read_ms"), 1.2);
            row("download: CPU (% of a core), " + n, counter("Download/" + n, "cpu_percent"),
                counter("Download/" + n, "floor_cpu_percent"), 1.2);
            row("highlight move by key (us), " + n, time("KeyMove/" + n), time("KeyMoveFloor/" + n),
                1.2);
            row("file list refresh, " + n, time("FileListRefresh/" + n), time("ScanFloor/" + n), 0);
            row("emulator load, " + n, time("LoadEmulator/" + n), time("ScanFloor/" + n), 0);
            std::printf("  download at %s: %.0f re-reads, %.2f scans a re-read, %.0f watches added "
                        "(goals: 1 and 1); the floor %.0f re-reads\n",
                        size, counter("Download/" + n, "re_reads"),
                        counter("Download/" + n, "scans_per_re_read"),
                        counter("Download/" + n, "watches_added"),
                        counter("Download/" + n, "floor_re_reads"));
            std::printf(
                "  launcher lookup at %s: short name number %.0f, %.0f bytes held at most\n", size,
                counter("LauncherLookup/" + n, "number"),
                counter("LauncherLookup/" + n, "peak_bytes"));
            const char* places[] = {"first", "middle", "last"};
            for (int which = 0; which < 3; ++which) {
                const std::string name = "WorstLookup/" + n + "/" + std::to_string(which);
                row("colliding folder: lookup, " + std::string(places[which]) + ", " + n,
                    counter(name, "program_ms"), counter(name, "floor_ms"), 1.2);
                // within 1.25x the floor's peak and the bytes of the names that must be kept
                const double bound =
                    1.25 * counter(name, "floor_peak_mb") + counter(name, "names_mb");
                if (const double peak = counter(name, "program_peak_mb"); peak > 0)
                    std::printf("  its peak %.1f MB (number %.0f), the floor's %.1f MB and the "
                                "names kept %.1f MB: within %.1f MB %s\n",
                                peak, counter(name, "number"), counter(name, "floor_peak_mb"),
                                counter(name, "names_mb"), bound,
                                peak <= bound ? "met" : "NOT met");
            }
            row("colliding folder: GO's count, middle, " + n,
                counter("WorstCount/" + n, "program_ms"), counter("WorstCount/" + n, "floor_ms"),
                1.2);
        }
        if (const double share = counter("ShareRead/100000", "share_longest_turn_ms"))
            std::printf("a folder of 100,000 read from a share answering each call after 2 ms: "
                        "the longest stall %.1f ms (on the local disk %.1f ms), answered after "
                        "%.0f ms (%.0f ms)\n",
                        share, counter("ShareRead/100000", "local_longest_turn_ms"),
                        counter("ShareRead/100000", "share_answer_ms"),
                        counter("ShareRead/100000", "local_answer_ms"));
        if (counter("FilesMadeBeside", "entries_watcher_wakeups") > 0)
            std::printf("2,000 files made and removed beside the open folder: %.0f wakeups of the "
                        "window (idle: %.0f; goal: no more), a watcher of every entry %.0f\n",
                        counter("FilesMadeBeside", "wakeups"),
                        counter("FilesMadeBeside", "idle_wakeups"),
                        counter("FilesMadeBeside", "entries_watcher_wakeups"));
        if (const double perSecond = counter("FollowingMountChurn", "re_reads_per_s"))
            std::printf("mounts coming and going: %.2f reads of the drives a second (goal about 1 "
                        "at most), the longest turn of the event loop %.0f ms\n",
                        perSecond, counter("FollowingMountChurn", "longest_turn_ms"));
        for (const auto& [arg, what] : {std::pair{"0", "a mount change a second, nothing shown"},
                                        std::pair{"1", "  one the drive box shows"}}) {
            const std::string name = std::string("MountChange/") + arg;
            row(std::string(what) + " (CPU us)", 1000 * counter(name, "program_cpu_ms"),
                1000 * counter(name, "floor_cpu_ms"), arg[0] == '0' ? 1.2 : 0);
            if (counter(name, "program_reads") > 0)
                std::printf("  its wakeups %.2f a change against the floor's %.2f; the table read "
                            "%.0f times, the floor's %.0f\n",
                            counter(name, "program_wakeups"), counter(name, "floor_wakeups"),
                            counter(name, "program_reads"), counter(name, "floor_reads"));
        }
        row("GO on a name not shortened, 1,000,000 vs 10", counter("GoShortName", "ms_at_1000000"),
            counter("GoShortName", "ms_at_10"), 1.1);
        row("  its processor time", counter("GoShortName", "cpu_ms_at_1000000"),
            counter("GoShortName", "cpu_ms_at_10"), 0);
        row("folder list of 100,000 sub-folders", time("FolderListRead/100000"),
            time("SubfolderRawReaddir/100000"), 0);
    }

private:
    double time(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? 0 : found->second;
    }
    double counter(const std::string& name, const std::string& which) const {
        const auto found = counters_.find(name + " " + which);
        return found == counters_.end() ? 0 : found->second;
    }
    static void row(const std::string& what, double measured, double floor, double within) {
        if (measured <= 0 || floor <= 0)
            return;
        const double ratio = measured / floor;
        std::printf("%-44s %12.2f %12.2f %7.2fx", what.c_str(), measured, floor, ratio);
        if (within > 0)
            std::printf("  within %.2fx: %s", within, ratio <= within ? "met" : "NOT met");
        std::printf("\n");
    }

    std::map<std::string, double> times_;
    std::map<std::string, double> counters_;
    std::set<std::string> medians_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    runStartUpChildIfAsked(argc, argv);
    runGoChildIfAsked(argc, argv);
    runNameChildIfAsked(argc, argv);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
