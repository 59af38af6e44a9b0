// The ROM list is what grows with a user's collection: a folder of 100,000 files, of which the
// model's two extensions pick some, in mixed case. Measured against one raw directory scan with
// the same filter and one sort, in the same run:
//   file list refresh: within 1.5x of the baseline; a whole emulator load: within 2x.
#include "controls/controls.h"
#include "frontend/front_end.h"
#include "platform/names.h"
#include "platform/wildcard.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr int FileCount = 100000;
constexpr const char* RomPattern = "*.ROM;*.ZIP";

// Made once and kept between runs: creating 100,000 files takes longer than measuring them.
const std::string& romFolder() {
    static const std::string folder = [] {
        const fs::path path = fs::temp_directory_path() / "pelox-bench-roms";
        const fs::path done = path / ".complete";
        if (!fs::exists(done)) {
            fs::remove_all(path);
            fs::create_directories(path);
            const char* extensions[] = {".rom", ".ZIP", ".Rom", ".zip", ".txt", ".SAV", ".png"};
            for (int i = 0; i < FileCount; ++i) {
                const std::string name =
                    "Game Title " + std::to_string(i * 7919 % FileCount) + extensions[i % 7];
                std::ofstream(path / name).put('x');
            }
            std::ofstream(done).put('x');
        }
        return path.string();
    }();
    return folder;
}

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
                << romFolder() << "\r\n";
        }
        return path.string();
    }();
    return folder;
}

void RawScanBaseline(benchmark::State& state) {
    const pelox::platform::Pattern pattern(RomPattern);
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* dir = opendir(romFolder().c_str());
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_type == DT_REG && pattern.matches(entry->d_name))
                names.emplace_back(entry->d_name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return pelox::platform::lessNoCase(a, b);
        });
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(RawScanBaseline)->Unit(benchmark::kMillisecond);

void FileListRefresh(benchmark::State& state) {
    pelox::controls::FileList files;
    files.setPath(romFolder());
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
    void watchLaunch(int) override {}
    void endProgram() override {}
};

// Switching to an emulator whose ROM folder is the big one (its settings saved first), up to
// what the window shows: the ROM list and the sub-folders of the ROM folder.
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

// Prints how each measurement compares with the baseline after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double baseline = times_["RawScanBaseline"];
        if (baseline <= 0)
            return;
        for (const auto& [name, goal] :
             {std::pair<std::string, double>{"FileListRefresh", 1.5}, {"LoadEmulator", 2.0}}) {
            if (times_.count(name))
                std::printf("%-16s %.2fx the baseline (goal: within %.1fx)\n", name.c_str(),
                            times_[name] / baseline, goal);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    romFolder();
    homeFolder();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
