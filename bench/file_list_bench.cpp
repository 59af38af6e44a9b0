// What grows with a user's collection: the ROM list, the folder list, GO and the launcher's
// lookup, on folders of up to a million entries. Each is compared, in the same run, with a
// floor written without the program's own code (plain readdir, strcasecmp and std::sort), or
// with the same case on a folder of ten. Goals:
//   start-up within 1.25x the floor of one scan, filter and sort;
//   file list refresh within 1.5x of it, a whole emulator load within 2x;
//   GO on a short name the same at 100,000 files as at 10, on a long one within 1.5x one raw
//   readdir; the launcher's lookup within 1.3x one raw readdir, its memory not growing with the
//   folder; a highlight move at 1,000,000 files within 2x the move at 10.
#include "bench_fixtures.h"
#include "controls/controls.h"
#include "frontend/front_end.h"
#include "launch/launch.h"
#include "launchfile/rom_lookup.h"
#include "textfiles/emulator_model.h"
#include "window/drive_watch.h"
#include "window/file_list_view.h"
#include "window/folder_watch.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sched.h>
#include <set>
#include <strings.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;
using namespace pelox::bench;

namespace {

constexpr const char* RomPattern = "*.ROM;*.ZIP";

// A home folder with two emulators whose ROM folder is the big folder.
const std::string& homeFolder() {
    static const std::string folder = [] {
        const fs::path path = fs::temp_directory_path() / "pelox-bench-home";
        fs::remove_all(path);
        fs::create_directories(path);
        for (const char* name : {"a", "b"}) {
            std::ofstream(path / (std::string(name) + ".mdl"))
                << "-extentions\r\n2\r\nrom\r\nzip\r\n-emulator command\r\nemu\r\n1\r\n"
                   "-command line options\r\n0\r\n";
            std::ofstream(path / (std::string(name) + ".pxc"))
                << "**** " << name << ".mdl config file ****\r\n"
                << path.string() << "\r\n"
                << gameTitleFolder() << "\r\n";
        }
        return path.string();
    }();
    return folder;
}

// A home folder for GO, with a launcher that does nothing.
const std::string& goHome() {
    static const std::string folder = [] {
        const fs::path path = fs::temp_directory_path() / "pelox-bench-go-home";
        fs::remove_all(path);
        fs::create_directories(path);
        std::ofstream(path / "vaskit") << "#!/bin/sh\nexit 0\n";
        fs::permissions(path / "vaskit", fs::perms::owner_all);
        return path.string();
    }();
    return folder;
}

bool endsWithNoCase(const char* name, const char* suffix) {
    const std::size_t length = std::strlen(name);
    const std::size_t tail = std::strlen(suffix);
    return length >= tail && strcasecmp(name + length - tail, suffix) == 0;
}

// The floor of every listing: one scan, the two extensions, one sort.
void RawScanBaseline(benchmark::State& state) {
    const std::string& folder = gameTitleFolder();
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.c_str());
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_type == DT_REG &&
                (endsWithNoCase(entry->d_name, ".rom") || endsWithNoCase(entry->d_name, ".zip")))
                names.emplace_back(entry->d_name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return strcasecmp(a.c_str(), b.c_str()) < 0;
        });
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(RawScanBaseline)->Unit(benchmark::kMillisecond);

// The floor of anything that must look at every entry: one readdir, nothing kept.
void rawReaddir(benchmark::State& state, const std::string& folder) {
    std::size_t entries = 0;
    for (auto _ : state) {
        entries = 0;
        DIR* dir = opendir(folder.c_str());
        while (const dirent* entry = readdir(dir))
            entries += entry->d_name[0] != '.';
        closedir(dir);
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
}

void RawReaddir(benchmark::State& state) {
    rawReaddir(state, variedFolder(static_cast<int>(state.range(0))));
}
BENCHMARK(RawReaddir)->Arg(100000)->Unit(benchmark::kMillisecond);

void FileListRefresh(benchmark::State& state) {
    pelox::controls::FileList files;
    files.setPath(gameTitleFolder());
    files.setPattern(RomPattern);
    for (auto _ : state) {
        files.refresh();
        benchmark::DoNotOptimize(files.listCount());
    }
    state.counters["names"] = files.listCount();
}
BENCHMARK(FileListRefresh)->Unit(benchmark::kMillisecond);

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

// The program starting in a home folder whose emulator's ROM folder is the big one, up to what
// the window shows: the ROM list and the sub-folders of the ROM folder.
void StartUp(benchmark::State& state) {
    if (chdir(homeFolder().c_str()) != 0)
        state.SkipWithError("cannot enter the home folder");
    int names = 0;
    for (auto _ : state) {
        pelox::controls::Controls controls;
        QuietHost host;
        pelox::frontend::FrontEnd frontEnd(controls, host);
        frontEnd.startUp();
        names = controls.File1.listCount();
        benchmark::DoNotOptimize(controls.Dir1.listCount());
    }
    state.counters["names"] = names;
}
BENCHMARK(StartUp)->Unit(benchmark::kMillisecond);

// Switching to an emulator whose ROM folder is the big one (its settings saved first), up to
// what the window shows.
void LoadEmulator(benchmark::State& state) {
    if (chdir(homeFolder().c_str()) != 0)
        state.SkipWithError("cannot enter the home folder");
    pelox::controls::Controls controls;
    QuietHost host;
    pelox::frontend::FrontEnd frontEnd(controls, host);
    frontEnd.startUp();
    bool forward = false;
    for (auto _ : state) {
        forward ? frontEnd.nextEmulator() : frontEnd.previousEmulator();
        forward = !forward;
        benchmark::DoNotOptimize(controls.File1.listCount());
        benchmark::DoNotOptimize(controls.Dir1.listCount());
    }
    state.counters["names"] = controls.File1.listCount();
}
BENCHMARK(LoadEmulator)->Unit(benchmark::kMillisecond);

// GO on the chosen file of a folder of range(0) files: the command file written and the
// launcher started, as the button does.
void go(benchmark::State& state, const char* chosen) {
    if (chdir(goHome().c_str()) != 0)
        state.SkipWithError("cannot enter the home folder");
    const std::string& roms = variedFolder(static_cast<int>(state.range(0)));
    pelox::controls::Controls controls;
    controls.File1.setPattern(VariedPattern);
    controls.File1.setPath(roms);
    controls.Dir1.setPath(roms);
    controls.Text3.setText(fs::temp_directory_path().string());
    const auto& names = controls.File1.names();
    const auto found = std::find(names.begin(), names.end(), chosen);
    if (found == names.end()) {
        state.SkipWithError("the chosen file is not listed");
        return;
    }
    controls.File1.setListIndex(static_cast<int>(found - names.begin()));
    pelox::textfiles::EmulatorModel model;
    model.ExtCount = 2;
    model.Extension[1] = "ROM";
    model.Extension[2] = "ZIP";
    model.EmuCommand = "EMU";
    model.CommandMode = 1;
    for (auto _ : state) {
        const pelox::launch::LaunchResult result = pelox::launch::launch(model, roms, controls);
        if (result.outcome != pelox::launch::LaunchResult::Outcome::Started) {
            state.SkipWithError(result.message.c_str());
            break;
        }
        if (result.reportChannel >= 0)
            close(result.reportChannel);
    }
}

void GoShortName(benchmark::State& state) {
    go(state, ShortRomName);
}
BENCHMARK(GoShortName)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

void GoLongName(benchmark::State& state) {
    go(state, LongRomName);
}
BENCHMARK(GoLongName)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

// The launcher finding the ROM by its shortened name, and the most memory it held for it.
void LauncherLookup(benchmark::State& state) {
    const std::string& roms = variedFolder(static_cast<int>(state.range(0)));
    const std::vector<std::string> extensions = {"ROM", "ZIP"};
    std::size_t most = 0;
    for (auto _ : state) {
        const std::size_t before = liveBytes();
        resetPeak();
        const auto found = pelox::launchfile::lookUpRom(LongRomShortName, roms, false, extensions);
        most = std::max(most, peakBytes() - before);
        if (!found || found->name != LongRomName) {
            state.SkipWithError("the lookup found the wrong file");
            break;
        }
    }
    state.counters["peak_bytes"] = static_cast<double>(most);
}
BENCHMARK(LauncherLookup)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

// Highlight moves in the ROM list of a folder of range(0) files, shown in the window, up to
// the list painted: between two rows in sight, as clicks move it, or one row down at a time, as
// the arrow key does, which scrolls a long list on every move.
void highlightMoves(benchmark::State& state, bool scrolling) {
    const int count = static_cast<int>(state.range(0));
    pelox::controls::FileList files;
    files.setPath(variedFolder(count));
    QWidget window;
    pelox::window::FileListView view(files, &window);
    view.resize(200, 300);
    window.show();
    QApplication::processEvents();
    const int rows = files.listCount();
    int row = 0;
    for (auto _ : state) {
        row = scrolling ? (row + 1) % rows : row == 2 ? 3 : 2;
        files.setListIndex(row);
        QApplication::processEvents();
    }
    state.counters["rows"] = rows;
}

void HighlightMove(benchmark::State& state) {
    highlightMoves(state, false);
}
BENCHMARK(HighlightMove)->Arg(10)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void HighlightScroll(benchmark::State& state) {
    highlightMoves(state, true);
}
BENCHMARK(HighlightScroll)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The folder list reading a folder of 100,000 sub-folders.
void FolderListRead(benchmark::State& state) {
    pelox::controls::Controls controls;
    controls.Dir1.setPath(subfolderFolder(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        controls.Dir1.refresh();
        benchmark::DoNotOptimize(controls.Dir1.listCount());
    }
    state.counters["subfolders"] = controls.Dir1.listCount();
}
BENCHMARK(FolderListRead)->Arg(100000)->Unit(benchmark::kMillisecond);

void SubfolderRawReaddir(benchmark::State& state) {
    rawReaddir(state, subfolderFolder(static_cast<int>(state.range(0))));
}
BENCHMARK(SubfolderRawReaddir)->Arg(100000)->Unit(benchmark::kMillisecond);

// Runs change every few milliseconds for three seconds in a thread of its own while the event
// loop runs, and a little longer, for the last gathered change. Gives the seconds it ran and the
// longest single turn of the loop.
struct LoopRun {
    double seconds = 0;
    double longestTurnMs = 0;
};
LoopRun runLoopWhile(const std::function<void()>& change, std::chrono::milliseconds every) {
    using Clock = std::chrono::steady_clock;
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

// A download under way in the open ROM folder of 100,000 files: a new file every 10 ms for three
// seconds. The lists follow it by re-reading at most about once a second, and the event loop
// stays free between re-reads: the longest single turn of the loop is one re-read.
void FollowingADownload(benchmark::State& state) {
    const std::string& folder = changingFolder();
    const auto removeIncoming = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with("incoming "))
                std::filesystem::remove(entry.path());
        }
    };
    removeIncoming();
    for (auto _ : state) {
        pelox::controls::FolderList folders;
        pelox::controls::FileList files;
        folders.setPath(folder);
        files.setPattern(VariedPattern);
        files.setPath(folder);
        QWidget window;
        pelox::window::FileListView view(files, &window);
        view.resize(200, 300);
        window.show();
        pelox::window::FolderWatch watch(folders, files, nullptr);
        QApplication::processEvents();

        int incoming = 0;
        const LoopRun run = runLoopWhile(
            [&] {
                std::ofstream(folder + "/incoming " + std::to_string(incoming++) + ".rom") << 'x';
            },
            std::chrono::milliseconds(10));
        state.counters["re_reads"] = watch.reReads();
        state.counters["re_reads_per_s"] = watch.reReads() / run.seconds;
        state.counters["longest_turn_ms"] = run.longestTurnMs;
        state.counters["listed"] = files.listCount();
    }
    removeIncoming();
}
BENCHMARK(FollowingADownload)->Iterations(1)->Unit(benchmark::kMillisecond);

// Mounts that come and go: a tmpfs mounted and unmounted every 10 ms for three seconds, in a
// mount namespace of the bench's own. The drive list reads the table at most about once a
// second, and the event loop stays free between reads. Needs root.
void FollowingMountChurn(benchmark::State& state) {
    if (geteuid() != 0) {
        state.SkipWithError("mounting needs root");
        return;
    }
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) {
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

// Prints how each measurement compares with its floor after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // with repetitions, the median stands for the case
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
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
        struct Goal {
            const char* what;
            const char* measured;
            const char* floor;
            double within;
        };
        const Goal goals[] = {
            {"start-up", "StartUp", "RawScanBaseline", 1.25},
            {"file list refresh", "FileListRefresh", "RawScanBaseline", 1.5},
            {"emulator load", "LoadEmulator", "RawScanBaseline", 2.0},
            {"GO, short name, 100,000 vs 10", "GoShortName/100000", "GoShortName/10", 1.1},
            {"GO, long name", "GoLongName/100000", "RawReaddir/100000", 1.5},
            {"launcher lookup", "LauncherLookup/100000", "RawReaddir/100000", 1.3},
            {"highlight, 1,000,000 vs 10", "HighlightMove/1000000", "HighlightMove/10", 2.0},
            {"scrolling move, 1,000,000 vs 1,000", "HighlightScroll/1000000",
             "HighlightScroll/1000", 0},
            {"folder list, 100,000 folders", "FolderListRead/100000", "SubfolderRawReaddir/100000",
             0},
        };
        for (const Goal& goal : goals) {
            if (!times_.count(goal.measured) || times_[goal.floor] <= 0)
                continue;
            const double ratio = times_[goal.measured] / times_[goal.floor];
            std::printf("%-36s %6.2fx %-28s", goal.what, ratio, goal.floor);
            if (goal.within > 0)
                std::printf(" goal within %.2fx: %s", goal.within,
                            ratio <= goal.within ? "met" : "NOT met");
            std::printf("\n");
        }
        if (const auto found = counters_.find("FollowingADownload/iterations:1 re_reads_per_s");
            found != counters_.end())
            std::printf(
                "following a download: %.2f re-reads a second (goal about 1 at most), the "
                "longest turn of the event loop %.0f ms (a re-read; File1 refresh %.0f ms)\n",
                found->second, counters_["FollowingADownload/iterations:1 longest_turn_ms"],
                times_["FileListRefresh"]);
        if (const auto found = counters_.find("FollowingMountChurn/iterations:1 re_reads_per_s");
            found != counters_.end())
            std::printf("mounts coming and going: %.2f reads of the drives a second (goal about 1 "
                        "at most), the longest turn of the event loop %.0f ms\n",
                        found->second,
                        counters_["FollowingMountChurn/iterations:1 longest_turn_ms"]);
        const double small = counters_["LauncherLookup/10 peak_bytes"];
        const double large = counters_["LauncherLookup/100000 peak_bytes"];
        if (large > 0)
            std::printf("launcher lookup memory: %.0f bytes at 10 files, %.0f at 100,000\n", small,
                        large);
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, double> counters_;
    std::set<std::string> medians_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
