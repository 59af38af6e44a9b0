// The built pelox, run offscreen, ended from outside: TERM, INT and HUP close it as its close
// button does, its saves made, however many come and whenever they come.
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace pelox;
using test::crlf;
namespace fs = std::filesystem;

namespace {

constexpr int Ended = 0; // the window closed and the program ended of itself

class PeloxEnd : public ::testing::Test {
protected:
    PeloxEnd() { fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace); }

    test::ProgramRun run(const std::string& program, const std::vector<std::string>& arguments,
                         std::vector<std::pair<std::string, std::string>> environment,
                         const std::function<void(long)>& meanwhile) {
        environment.insert(
            environment.end(),
            {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", runtime}, {"TMPDIR", tmp}});
        return test::runProgram(program, arguments, tree.path(), environment, 30, meanwhile);
    }

    // The installed layout, with a seed script that waits for the test before it seeds.
    std::string install() {
        const std::string bin = tree.makeFolder("usr/bin");
        test::copyProgram(PELOX_PATH, bin + "/pelox");
        fs::copy(PELOX_EXAMPLES_DIR, tree.makeFolder("usr/share/pelox/examples"),
                 fs::copy_options::recursive);
        const std::string helpers = tree.makeFolder("usr/libexec/pelox");
        test::copyProgram(PELOX_SEED_HOME, helpers + "/real-seed-home");
        tree.write("usr/libexec/pelox/pelox-seed-home",
                   "#!/bin/sh\n"
                   ": > '" +
                       seeding +
                       "'\n"
                       "while [ ! -e '" +
                       seed +
                       "' ]; do sleep 0.05; done\n"
                       "exec '" +
                       helpers + "/real-seed-home' \"$1\" \"$2\" '" PELOX_SEED_FILES "'\n");
        fs::permissions(helpers + "/pelox-seed-home", fs::perms::owner_all, fs::perm_options::add);
        return bin + "/pelox";
    }

    static void send(long processId, int number) { kill(static_cast<pid_t>(processId), number); }

    test::TempFolder tree;
    std::string runtime = tree.makeFolder("run");
    std::string tmp = tree.makeFolder("tmp");
    std::string seeding = tree / "seeding"; // the seed script has started
    std::string seed = tree / "seed";       // and may go on
};

} // namespace

// A home named by a relative --home, with no pelox.ini: start-up writes it with index 0, and the
// close's save with the emulator current, the home as the absolute folder it named.
TEST_F(PeloxEnd, EachSignalToEndSavesAsTheCloseButtonDoes) {
    const struct {
        const char* what;
        int number;
        int count;
    } signals[] = {{"TERM", SIGTERM, 1},
                   {"INT", SIGINT, 1},
                   {"HUP", SIGHUP, 1},
                   {"many TERM in a row", SIGTERM, 50}};
    const std::string home = tree.makeFolder("home");
    tree.write("home/a.mdl", crlf({"-extentions", "1", "rom", "-emulator command", "emu", "1",
                                   "-command line options", "0"}));
    for (const auto& signal : signals) {
        SCOPED_TRACE(signal.what);
        fs::remove(home + "/pelox.ini");
        fs::remove(home + "/a.pxc");
        fs::remove(home + "/"
                          ".pelox.lock");
        const test::ProgramRun ended = run(PELOX_PATH, {"--home", "home"}, {}, [&](long processId) {
            // the lock is taken as start-up ends
            ASSERT_TRUE(test::waitForFile(home + "/.pelox.lock", 30));
            for (int i = 0; i < signal.count; ++i)
                send(processId, signal.number);
        });
        EXPECT_EQ(ended.status, Ended) << ended.output;
        EXPECT_EQ(test::readFile(home + "/pelox.ini"),
                  crlf({"***** Pelox Configuration *****", "homedir= " + home, " 1 "}));
        EXPECT_TRUE(test::exists(home + "/a.pxc"));
    }
}

// A signal while the user's own home is being seeded waits for start-up: the window opens on the
// home seeded whole, then closes.
TEST_F(PeloxEnd, ASignalBeforeTheWindowIsUpClosesItOnceStartUpIsDone) {
    const std::string pelox = install();
    const std::string here = tree.makeFolder("here");
    const test::ProgramRun ended =
        run(pelox, {}, {{"XDG_DATA_HOME", tree / "data"}}, [&](long processId) {
            ASSERT_TRUE(test::waitForFile(seeding, 30));
            send(processId, SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            tree.write("seed", "");
        });
    EXPECT_EQ(ended.status, Ended) << ended.output;
    EXPECT_TRUE(test::exists(tree / "data/pelox/pelox.ini"));
    EXPECT_TRUE(test::exists(tree / "data/pelox/DOSBox.pxc"));
    EXPECT_TRUE(test::exists(tree / "data/pelox/.pelox.lock")); // start-up ran to its end
}

// With no home of the user's own to make, the window opens in an empty folder with a box saying
// why; ended, it leaves that folder behind no more than a close would.
TEST_F(PeloxEnd, AnEmptyHomeGoesWithTheWindowItsBoxOpen) {
    const std::string pelox = install();
    tree.write("seed", "");
    const auto emptyHomes = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(tmp))
            if (entry.path().filename().string().starts_with("pelox-empty-"))
                names.push_back(entry.path().string());
        return names;
    };
    const test::ProgramRun ended =
        run(pelox, {}, {{"XDG_DATA_HOME", ""}, {"HOME", ""}}, [&](long processId) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while ((emptyHomes().empty() || !test::exists(emptyHomes()[0] + "/.pelox.lock")) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            send(processId, SIGTERM);
        });
    EXPECT_EQ(ended.status, Ended) << ended.output;
    EXPECT_NE(ended.output.find("neither XDG_DATA_HOME nor HOME"), std::string::npos)
        << ended.output;
    EXPECT_EQ(emptyHomes(), std::vector<std::string>{});
}
