// The launcher staying with an emulator that writes a lot: how long its output takes through the
// launcher against the same output written straight to /dev/null and through one pipe, the same
// through a launcher whose own output nobody reads, and the most memory the launcher holds at
// 10 MB and at 1 GB.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A home whose pelox.cmd runs the shell script emu/writer in mode 1 on a ROM game.rom.
struct Home {
    std::string root;
    Home() {
        char pattern[] = "/tmp/pelox-relay-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made)
            throw std::runtime_error("mkdtemp failed");
        root = made;
        for (const char* folder : {"/home", "/emu", "/roms", "/tmp"})
            mkdir((root + folder).c_str(), 0700);
        std::ofstream(root + "/roms/game.rom") << "";
        std::ofstream(root + "/home/pelox.cmd") << " 1 \r\n"
                                                << root << "/home\r\n"
                                                << root << "/tmp/peloxtmp\r\n"
                                                << "WRITER\r\n"
                                                << root << "/emu\r\n"
                                                << "game.rom\r\n"
                                                << root << "/roms\r\n\r\n 1 \r\nROM\r\nnil\r\n";
    }
    ~Home() { std::filesystem::remove_all(root); }

    // The emulator writes bytes of zeros, then notes its launcher's most memory in a file.
    void writer(long long bytes) const {
        const std::string path = root + "/emu/writer";
        std::ofstream(path) << "#!/bin/sh\nhead -c " << bytes << " /dev/zero\n"
                            << "grep VmHWM /proc/$PPID/status >\"$0.hwm\"\n";
        chmod(path.c_str(), 0700);
    }
    long long launcherKilobytes() const {
        std::ifstream in(root + "/emu/writer.hwm");
        std::string label;
        long long kilobytes = 0;
        in >> label >> kilobytes;
        return kilobytes;
    }
};

// Runs program with its standard output and error on /dev/null, or on a pipe that nobody reads
// (a terminal paused with Ctrl+S), in folder, to its end.
void run(const char* program, const char* option, const char* argument, const std::string& folder,
         bool unread = false) {
    int ends[2] = {-1, -1};
    if (unread && pipe(ends) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        const int null = unread ? ends[1] : open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(folder.c_str()) == 0)
            execl(program, program, option, argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (unread)
        close(ends[1]);
    int status = 0;
    waitpid(child, &status, 0);
    if (unread)
        close(ends[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string(program) + " failed");
}

void ThroughTheLauncher(benchmark::State& state) {
    const Home home;
    home.writer(state.range(0));
    for (auto _ : state)
        run(VASKIT_PATH, nullptr, nullptr, home.root + "/home");
    state.counters["launcher_kB"] = static_cast<double>(home.launcherKilobytes());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ThroughTheLauncher)
    ->Arg(10 << 20)
    ->Arg(1 << 30)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Its own output stalled: after a second of nothing taken, the rest is read and dropped, the
// launcher's memory as flat as ever.
void ThroughAStalledOutput(benchmark::State& state) {
    const Home home;
    home.writer(state.range(0));
    for (auto _ : state)
        run(VASKIT_PATH, nullptr, nullptr, home.root + "/home", true);
    state.counters["launcher_kB"] = static_cast<double>(home.launcherKilobytes());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ThroughAStalledOutput)
    ->Arg(10 << 20)
    ->Arg(1 << 30)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The floor: the same emulator writing to /dev/null itself.
void Straight(benchmark::State& state) {
    const Home home;
    home.writer(state.range(0));
    const std::string writer = home.root + "/emu/writer";
    for (auto _ : state)
        run(writer.c_str(), nullptr, nullptr, home.root + "/emu");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Straight)->Arg(10 << 20)->Arg(1 << 30)->UseRealTime()->Unit(benchmark::kMillisecond);

// A floor with the launcher's one hop: the emulator's output through a pipe to cat.
void ThroughAPipe(benchmark::State& state) {
    const Home home;
    home.writer(state.range(0));
    const std::string line = "'" + home.root + "/emu/writer' | cat";
    for (auto _ : state)
        run("/bin/sh", "-c", line.c_str(), home.root + "/emu");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ThroughAPipe)->Arg(10 << 20)->Arg(1 << 30)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
