/*
 * Runs the real launcher as a child process and checks what reaches the emulator, the log, the
 * exit status and the report channel. The order matters: launch() first writes pelox.cmd in the
 * home folder, then the launcher runs there, reads it and starts a recording program in the
 * emulator's place, whose record the tests compare. A second fixture swaps the recorder for shell
 * scripts and watches the launcher while it runs, with threads reading its report and outputs.
 * Option splitting, placeholder filling and the cutting of log lines are tested by direct calls.
 */
#include "launchfile/launch_report.h"
#include "support/launch_fixture.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "vaskit/arguments.h"
#include "vaskit/emulator_end.h"
#include "vaskit/failure.h"
#include "vaskit/run_log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace pelox::test {
namespace {

using Args = std::vector<std::string>;

// The log once it has lines lines: a run's line is written just after the emulator takes over.
std::string logOf(const std::string& folder, std::size_t lines) {
    // Looks up to 500 times with 10 ms between, so about five seconds at worst. When the lines
    // never come, what was last read is returned as it is; a caller that needs an exact number has
    // to assert it itself, and sees the short log in the failure message.
    std::string log;
    for (int tries = 0; tries < 500; ++tries) {
        // A log not made yet counts as empty, so the first looks may come before the launcher has
        // written anything.
        log = exists(folder + "/vaskit.log") ? readFile(folder + "/vaskit.log") : "";
        if (static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n')) >= lines)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return log;
}

// Turns a full path back into a name that root.write() takes relative to the tree: a path ending
// in "/file" gives "file".
std::string lastComponentOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}
using Outcome = launch::LaunchResult::Outcome;

TEST(OptionText, SplitsAtBlanksWithQuotedRunsAndNothingElse) {
    // Blanks and tabs separate, and double quotes hold a run together even in the middle of a
    // word, so a"b c"d is the one argument ab cd. Inside quotes a doubled quote stands for one:
    // """" opens, gives one quote and closes. An empty pair still makes an empty argument. Single
    // quotes, backslashes and shell signs are plain characters.
    const std::vector<std::pair<std::string, Args>> cases = {
        {"", {}},
        {" -s -b", {"-s", "-b"}},
        {"  -a\t -b  ", {"-a", "-b"}},
        {R"(-c "mount c ""%ROMDIR%""" -c c: -c "call %ROMNAME%" -c exit)",
         {"-c", R"(mount c "%ROMDIR%")", "-c", "c:", "-c", "call %ROMNAME%", "-c", "exit"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"(-x "" -y)", {"-x", "", "-y"}},
        {R"("""")", {R"(")"}},
        {R"('it''s' $(touch pwned) `id` ; & | * # \n a,b)",
         {"'it''s'", "$(touch", "pwned)", "`id`", ";", "&", "|", "*", "#", R"(\n)", "a,b"}},
    };
    for (const auto& [text, arguments] : cases)
        EXPECT_EQ(vaskit::splitOptionText(text), arguments) << text;
    // A quote left open is refused with an exception; taking the rest of the text as one argument
    // would hide the user's slip.
    EXPECT_THROW(vaskit::splitOptionText(R"(-a "open)"), vaskit::Failure);
}

TEST(OptionText, FillsPlaceholdersWithoutRescanningWhatWasFilledIn) {
    int made = 0; // the run folder is made once, and only when asked for
    const auto runDir = [&] { return "/t/run-" + std::to_string(++made); };
    // The ROM path below itself contains %ROMDIR%. It must come out as typed, which fails if
    // filled text is searched again. %ROMX% is no known name and the lone percent sign in "100%"
    // starts none, so both stay.
    Args arguments = {"--rom=%ROM%", "%ROMNAME%%ROMDIR%",   "%ROMX% 100%",
                      "plain",       "%RUNDIR%\\%RUNNAME%", "%RUNDIR%"};
    // True says that something was filled in. The run folder is handed over as a function, so that
    // it comes into being only if an argument asks for it.
    EXPECT_TRUE(vaskit::fillPlaceholders(
        arguments, {"/r/%ROMDIR%.rom", "GAME~1.ROM", "/r", "RUN.EXE", runDir}));
    EXPECT_EQ(arguments, (Args{"--rom=/r/%ROMDIR%.rom", "GAME~1.ROM/r", "%ROMX% 100%", "plain",
                               "/t/run-1\\RUN.EXE", "/t/run-1"}));
    // Names are matched with their case: %rom% is no placeholder, the arguments stay as they were
    // and the answer is false.
    Args none = {"-s", "%rom%"};
    EXPECT_FALSE(vaskit::fillPlaceholders(none, {"a", "b", "c", "RUN", runDir}));
    EXPECT_EQ(none, (Args{"-s", "%rom%"}));
    // Still one after both calls: %RUNDIR% stood in two arguments of the first and shared one
    // folder, and the second never asked.
    EXPECT_EQ(made, 1);
}

// Launch writes pelox.cmd in the home folder; the real launcher then runs the recording
// emulator from the emulator folder.
class VaskitTest : public LaunchTest {
protected:
    VaskitTest() {
        // Copied under the name the models' emulator command resolves to, so the launcher finds it
        // in the emulator folder like any emulator.
        copyProgram(RECORD_ARGS_PATH, emu + "/runemu");
        placeLauncher(); // GO starts the recorder; each test runs the real launcher itself
    }

    // The recorder leaves its record beside itself, under its own name with ".record" added,
    // unless RECORD_ARGS_FILE names another place.
    std::string emulatorRecord() const { return emu + "/runemu.record"; }

    // Runs the launcher to its end. The environment is taken by value, as the defaults are added
    // to it; an empty folder means the home folder, where a launcher without arguments looks for
    // pelox.cmd.
    ProgramRun runVaskit(const Args& arguments = {},
                         std::vector<std::pair<std::string, std::string>> environment = {},
                         const std::string& folder = {}) {
        // The record of an earlier run goes first, so that a record found afterwards can only come
        // from this run, and its absence proves that no emulator was started.
        std::remove(emulatorRecord().c_str());
        // the default log stays in the tree: no runtime folder, the tree as the system's
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
            // A variable the test sets itself is left alone. Otherwise XDG_RUNTIME_DIR is emptied
            // and TMPDIR points at the tree, so the launcher's fallback folder is made where the
            // test can read it and where it goes with the tree.
            if (std::none_of(environment.begin(), environment.end(),
                             [&](const auto& variable) { return variable.first == name; }))
                environment.emplace_back(name, name == std::string("TMPDIR") ? root.path() : "");
        }
        return runProgram(VASKIT_PATH, arguments, folder.empty() ? home : folder, environment);
    }

    // GO, then the launcher as GO would start it.
    Record launchAndRun() {
        // launch() writes pelox.cmd anew from the controls and the model, so a test may change
        // either between two calls and each call runs what was chosen last.
        const launch::LaunchResult result = launch();
        EXPECT_EQ(result.outcome, Outcome::Started) << result.message;
        const ProgramRun run = runVaskit();
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(exists(emulatorRecord())) << run.output;
        // Without a record an empty one is returned: the caller's comparisons then fail with a
        // readable message instead of reading a file that is not there.
        return exists(emulatorRecord()) ? readRecord(emulatorRecord()) : Record{};
    }

    // A shell that saw any name would have made a file called pwned or pwned2 somewhere.
    void expectNothingRanByAShell() {
        // Searches the whole tree, as a shell could have run in the home, the emulator or the ROM
        // folder. Whole names are compared: a ROM called "$(touch pwned).rom" contains the word
        // and is no sign of a shell.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name != "pwned" && name != "pwned2") << entry.path();
        }
    }
};

// Used as a folder name, so its characters also reach the launcher in paths and working folders.
// The two forms of command substitution make differently named files.
const std::string Hostile = R"(roms 'x' "y" $(touch pwned) & ; | `touch pwned2` * # -)";

TEST_F(VaskitTest, HandsHostileNamesOverAsOneArgumentByCommandMode) {
    const std::string folder = root.makeFolder("roms/" + Hostile);
    const std::vector<std::string> names = {
        R"(it's a "game" ; & | $(touch pwned) `touch pwned2` * # é)",
        "-rf",
        "日本語のゲームボーイ",
        "$(touch pwned)",
        "a'b",
    };
    // Each name exists both as a file and as a folder: modes 0 to 2 choose the file, mode 3 the
    // folder.
    for (const std::string& name : names) {
        root.write("roms/" + Hostile + "/" + name + ".rom", "");
        root.makeFolder("roms/" + Hostile + "/" + name);
    }
    struct Case {
        int mode;
        std::string name;
        std::string argument;
        std::string workingFolder;
    };
    std::vector<Case> cases;
    for (const std::string& name : names) {
        const bool option = name.starts_with('-'); // would pass for an option: a path, or refused
        // Mode 0 hands over the full path and runs in the emulator folder. Mode 1 hands over the
        // file name and runs in the ROM's folder, mode 2 the same without the extension, mode 3
        // the path of a folder. So "-rf" becomes "./-rf.rom" in mode 1, while full paths start
        // with a slash and need no prefix.
        cases.push_back({0, name, folder + "/" + name + ".rom", emu});
        cases.push_back({1, name, (option ? "./" : "") + name + ".rom", folder});
        if (!option)
            cases.push_back({2, name, name, folder});
        cases.push_back({3, name, folder + "/" + name, emu});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ": " + c.name);
        useModel({"ROM"}, c.mode);
        // Mode 3 starts a folder, so the choice is made in the folder control; the other modes
        // need a file picked in the open folder.
        if (c.mode > 2) {
            chooseFolder(folder, c.name);
        } else {
            controls->File1.setPath(folder);
            chooseFile(c.name + ".rom");
        }
        const Record record = launchAndRun();
        // Exactly one argument: a name split at a blank or a quote would show here as several.
        EXPECT_EQ(record.arguments, Args{c.argument});
        EXPECT_EQ(record.workingFolder, c.workingFolder);
        EXPECT_EQ(record.peloxTmp, "PELOX_TMP=" + tmp);
    }
    expectNothingRanByAShell();
}

TEST_F(VaskitTest, ASetNameThatLooksLikeAnOptionIsRefused) {
    // Mode 2 strips the extension and hands over "-listxml", which an emulator would read as an
    // option. A set name is no path, so "./" cannot be put before it as in mode 1, and refusing is
    // what remains.
    root.write("roms/-listxml.zip", "");
    useModel({"ZIP"}, 2);
    chooseFile("-listxml.zip");
    // GO itself succeeds, since it only writes the command and starts the launcher; the refusal
    // comes from the launcher when it reads the file.
    ASSERT_EQ(launch().outcome, Outcome::Started);
    const ProgramRun run = runVaskit();
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("the set name -listxml starts with \"-\""), std::string::npos)
        << run.output;
    EXPECT_FALSE(exists(emulatorRecord()));
}

TEST_F(VaskitTest, OptionTextReachesTheEmulatorSplitAndUntouched) {
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 1);
    // The two blanks inside the quotes have to survive, while those between words separate. The
    // doubled quotes around hi come out as single ones inside one argument.
    tick(addSwitch(R"(-a "x  y" 'single' $(touch pwned) ; & | `touch pwned2` * # "say ""hi""")"));
    // Unquoted, so it splits at its blank into "--name=Mr." and "Do,Jr". The comma must not
    // separate anything on the way through pelox.cmd.
    tick(addSwitch("--name=Mr. Do,Jr"));
    chooseFile("game.rom");
    const Record record = launchAndRun();
    EXPECT_EQ(record.arguments,
              (Args{"-a", "x  y", "'single'", "$(touch", "pwned)", ";", "&", "|", "`touch",
                    "pwned2`", "*", "#", R"(say "hi")", "--name=Mr.", "Do,Jr", "game.rom"}));
    expectNothingRanByAShell();
}

TEST_F(VaskitTest, PlaceholdersAreFilledAndTheRomIsNotAddedAgain) {
    root.write("roms/Great Adventure.exe", "");
    useModel({"EXE"}, 1, "RUNEMU");
    // In mode 1 the file name would normally come last, as in the test above. Here the options
    // name the ROM themselves, so after "exit" nothing may follow.
    tick(addSwitch(R"(-c "mount c ""%ROMDIR%""" -c c: -c "call %ROMNAME%" -c exit)"));
    chooseFile("Great Adventure.exe");
    Record record = launchAndRun();
    // %ROMNAME% is filled with the short name, "GreatA~1.exe" for "Great Adventure.exe", and the
    // quoted text around it stays one argument.
    EXPECT_EQ(record.arguments, (Args{"-c", "mount c \"" + roms + "\"", "-c", "c:", "-c",
                                      "call GreatA~1.exe", "-c", "exit"}));
    EXPECT_EQ(record.workingFolder, roms);

    // The switch stays ticked and only its text changes, which the next launch picks up. %ROM%
    // gives the full path under the long name, and mode 0 moves the working folder to the
    // emulator's.
    model.CommandMode = 0;
    model.OptionSwitch[1] = "--file=%ROM%";
    record = launchAndRun();
    EXPECT_EQ(record.arguments, Args{"--file=" + roms + "/Great Adventure.exe"});
    EXPECT_EQ(record.workingFolder, emu);
}

TEST_F(VaskitTest, CollidingShortNamesStartTheRightRom) {
    // Short names keep the first six letters without blanks, as in GreatA~1, and these three names
    // agree there when case is ignored. Only the number after the tilde can tell them apart, so a
    // launcher that numbered them differently from the front end would start another game.
    const std::vector<std::string> files = {"Great Adventure.rom", "Great Adventures.rom",
                                            "great adventure II.rom"};
    for (const std::string& name : files)
        root.write("roms/" + name, "");
    // The same collision for folders, whose names have no extension to help.
    root.makeFolder("roms/BIG FOLDER NAME");
    root.makeFolder("roms/BIG FOLDER NAME 2");
    useModel({"ROM"}, 0);
    for (const std::string& name : files) {
        chooseFile(name);
        EXPECT_EQ(launchAndRun().arguments, Args{roms + "/" + name});
    }
    useModel({"ROM"}, 3);
    for (const std::string name : {"BIG FOLDER NAME", "BIG FOLDER NAME 2"}) {
        chooseFolder(roms, name);
        EXPECT_EQ(launchAndRun().arguments, Args{roms + "/" + name});
        // An empty choice stands for the open folder, which must give the same path as choosing
        // that folder from its parent.
        chooseFolder(roms + "/" + name, ""); // the open folder itself
        EXPECT_EQ(launchAndRun().arguments, Args{roms + "/" + name});
    }
}

TEST_F(VaskitTest, CreatesTheTemporaryFolderAndLogsEachRun) {
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 1);
    chooseFile("game.rom");
    // Makes sure that the folder found later was made by the launcher and not by the fixture or by
    // GO.
    ASSERT_FALSE(exists(tmp));
    launchAndRun();
    launchAndRun();
    // An empty command file names no temporary folder, so this third run has to log elsewhere.
    root.write("home/pelox.cmd", "");
    EXPECT_NE(runVaskit().status, 0);
    // a line when the emulator starts and one when it ends, each run
    const std::string log = logOf(tmp, 4);
    // Two good runs of two lines each. The failed third run adds nothing here, as it never learnt
    // of this folder.
    ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
    EXPECT_NE(log.find("running \"" + emu + "/runemu\" \"game.rom\" in \"" + roms + "\"\n"),
              std::string::npos)
        << log;
    const std::size_t ended = log.find(" runemu ended with code 0 after ");
    EXPECT_NE(ended, std::string::npos) << log;
    // The first end must come after the first start, so the lines stand in the order of events.
    EXPECT_GT(ended, log.find("running")) << log;
    // pelox.cmd unreadable: the default temporary folder takes the line
    const std::string fallback =
        readFile(root / ("peloxtmp-" + std::to_string(geteuid()) + "/vaskit.log"));
    // The fallback folder lies under TMPDIR and carries the user's number, so that users sharing
    // one TMPDIR do not meet in the same folder.
    EXPECT_NE(fallback.find("nothing run: "), std::string::npos) << fallback;
    EXPECT_NE(fallback.find("is empty"), std::string::npos) << fallback;
}

// The folder %RUNDIR% made goes when its emulator has ended, or at once when nothing ran; the
// folder of another launch, still running, stays.
TEST_F(VaskitTest, ARunFolderGoesWhenItsEmulatorEndsOrNothingRuns) {
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 1);
    const int option = addSwitch("%RUNDIR%");
    tick(option);
    chooseFile("game.rom");
    // Lists every run folder left in the temporary folder, whoever made it.
    const auto runFolders = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tmp))
            if (entry.path().filename().string().starts_with("pelox-run-"))
                names.push_back(entry.path().string());
        return names;
    };
    const Record record = launchAndRun();
    ASSERT_EQ(record.arguments.size(), 1u);
    // The emulator was given a folder that no longer exists by now: the launcher outlives the
    // emulator and clears up behind it.
    EXPECT_TRUE(record.arguments[0].starts_with(tmp + "/pelox-run-")) << record.arguments[0];
    EXPECT_EQ(runFolders(), std::vector<std::string>{});

    // Named like a run folder and holding a link, as a live one would. It shows that the launcher
    // removes the one folder it made, not whatever matches the prefix.
    const std::string others = tmp + "/pelox-run-Ab3dEf";
    std::filesystem::create_directory(others);
    std::filesystem::create_symlink(roms + "/game.rom", others + "/RUN.ROM");
    launchAndRun();
    EXPECT_EQ(runFolders(), std::vector<std::string>{others});

    // refused once the folder was made: an argument past the limit
    model.OptionSwitch[static_cast<std::size_t>(option)] =
        "%RUNDIR%" + std::string(130 * 1024, 'x');
    // 130 KiB of text is past the launcher's limit of 128 KiB for an argument. GO does not measure
    // it, so the launcher is the one to refuse.
    ASSERT_EQ(launch().outcome, Outcome::Started);
    const ProgramRun refused = runVaskit();
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find("longer than the limit"), std::string::npos) << refused.output;
    // The folder made for the refused run is gone although no emulator ever started, and the other
    // launch's folder is still there.
    EXPECT_EQ(runFolders(), std::vector<std::string>{others});
}

// Anything but a real folder of the user's that no one else can write is refused, and never
// reaches the emulator as PELOX_TMP; nothing is written through it.
TEST_F(VaskitTest, UsesOnlyATemporaryFolderOfTheUsersOwn) {
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 1);
    chooseFile("game.rom");
    // The target of a link planted in each folder below: if the launcher wrote its log there
    // before or in spite of refusing, this text would change.
    const std::string ours = root.write("ours.txt", "precious\n");
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"link",
         [&](const std::string& path) {
             // An ASSERT inside a lambda leaves only the lambda, so a failure here is recorded and
             // the case still runs on.
             ASSERT_EQ(symlink(root.makeFolder("elsewhere").c_str(), path.c_str()), 0);
         },
         "is a link, not a folder"},
        {"file", [&](const std::string& path) { root.write(lastComponentOf(path), ""); },
         "is not a folder"},
        {"shared",
         [&](const std::string& path) {
             // The rights are set in a step of their own, because those a folder is created with
             // are cut by the umask and might not be open to all.
             std::filesystem::create_directory(path);
             std::filesystem::permissions(path, std::filesystem::perms::all);
         },
         "can be written by other users"},
        {"open/tmp", // its own rights would do, but others could swap it for another
         [&](const std::string& path) {
             std::filesystem::create_directories(path);
             // The inner folder gets rights for its owner alone and the parent is opened to
             // everyone, without the sticky bit. The message therefore has to name the parent.
             std::filesystem::permissions(path, std::filesystem::perms::owner_all);
             std::filesystem::permissions(platform::folderOf(path), std::filesystem::perms::all);
         },
         "lies in " + root.path() +
             "/open, which other users can write and which has no sticky bit"},
        {"theirs",
         [&](const std::string& path) {
             std::filesystem::create_directory(path);
             // Giving a folder to another user needs the administrator's rights. For anyone else
             // the message below stays empty, which makes the loop skip the case.
             if (geteuid() == 0) {
                 ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
             }
         },
         geteuid() == 0 ? "belongs to another user" : ""},
    };
    for (const Case& c : cases) {
        if (c.message.empty())
            continue; // only the administrator can give a folder away
        SCOPED_TRACE(c.name);
        const std::string folder = root / c.name;
        c.make(folder);
        // A plain file can hold no link, so it is left out. In the "link" case this goes through
        // the link and lands in the folder it points to.
        if (c.name != "file") // planted: a link in it to a file of ours
            std::filesystem::create_symlink(ours, folder + "/vaskit.log");
        // The front end copies this text into pelox.cmd, so the launcher meets the folder as the
        // user's own choice, not as its fallback.
        controls->Text3.setText(folder);
        ASSERT_EQ(launch().outcome, Outcome::Started);
        const ProgramRun run = runVaskit();
        EXPECT_NE(run.status, 0);
        // The refusal names the folder and the reason, so the user can tell which setting to
        // change.
        EXPECT_NE(run.output.find("the temporary folder " + folder + " " + c.message),
                  std::string::npos)
            << run.output;
        EXPECT_FALSE(exists(emulatorRecord()));
        EXPECT_EQ(readFile(ours), "precious\n");
    }
}

TEST_F(VaskitTest, ALogThatCannotBeWrittenNeverStopsTheLaunch) {
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 1);
    chooseFile("game.rom");
    const std::string ours = root.write("ours.txt", "precious\n");
    // Folder and rights are made as the launcher wants them, so that the log itself is the only
    // thing in its way.
    std::filesystem::create_directories(tmp);
    std::filesystem::permissions(tmp, std::filesystem::perms::owner_all);
    const std::string log = tmp + "/vaskit.log";
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"link", [&] { std::filesystem::create_symlink(ours, log); }},
        {"fifo", [&] { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }},
        {"folder", [&] { std::filesystem::create_directory(log); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Clears what the case before put there: a link is removed without touching its target, an
        // empty folder goes too, and nothing there at all is no error on the first round.
        std::filesystem::remove(log);
        make();
        // The fifo has no reader, so a plain open for writing would wait for ever; the emulator
        // starting at all shows that the launcher does not wait. The link's target must stay
        // untouched, which the last check covers.
        const Record record = launchAndRun();
        EXPECT_EQ(record.peloxTmp, "PELOX_TMP=" + tmp);
        EXPECT_EQ(readFile(ours), "precious\n");
    }
}

// A log line cut at its bound ends on a whole escape or character, then the mark.
TEST(RunLog, ACutLineEndsOnAWholeEscapeOrCharacter) {
    struct Case {
        std::string what, text, ending;
    };
    // Each text is longer than the bound of 4096 bytes once written: 3000 control bytes become
    // 12000 as four-byte escapes, 2000 three-byte characters make 6000, and the plain text has
    // 5000. The single "a" in front shifts the escapes by one byte.
    const std::vector<Case> cases = {
        {"escapes", "a" + std::string(3000, '\x01'), "\\x01 [cut]"},
        {"three-byte characters", repeated("\xE2\x82\xAC", 2000), "\xE2\x82\xAC [cut]"},
        {"plain", std::string(5000, 'a'), "aaa [cut]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const std::string folder = root / "log";
        // The folder does not exist yet and is made here; appendLog() writes through the handle
        // this returns, not by the path.
        const platform::PrivateFolder log = vaskit::prepareTempFolder(folder);
        vaskit::appendLog(log, c.text);
        std::string line = readFile(folder + "/vaskit.log");
        ASSERT_TRUE(line.ends_with("\n"));
        // The line break is taken off so that the mark is the end of what is compared.
        line.pop_back();
        EXPECT_TRUE(line.ends_with(c.ending)) << line.substr(line.size() - 20);
        // The mark " [cut]" is six bytes and comes on top of the bound, so 4102 at most. Going
        // back to a whole escape or character gives up no more than three bytes, so a line much
        // shorter than the bound would mean a cut in the wrong place.
        EXPECT_LE(line.size(), 4096u + 6u);
        EXPECT_GT(line.size(), 4096u - 8u);
    }
}

TEST_F(VaskitTest, KeepsItsFolderAndLogPrivateAndTheLogShort) {
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 1);
    chooseFile("game.rom");
    launchAndRun();
    struct stat info {};
    ASSERT_EQ(stat(tmp.c_str(), &info), 0);
    // The mask takes in the set-user, set-group and sticky bits as well, so the folder has to be
    // exactly 0700 and the log below exactly 0600.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(stat((tmp + "/vaskit.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // one line however long the run: cut and marked
    tick(addSwitch("-" + std::string(5000, 'x')));
    launchAndRun();
    // Four lines once both runs are through, two for each, however long the second command was.
    std::string log = logOf(tmp, 4);
    ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
    // Looks for "running" only after the first "ended", which gives the start line of the second
    // run. The piece taken out keeps its line break, so mark and break add seven bytes to the
    // bound.
    const std::size_t start = log.find("running", log.find("ended"));
    const std::string second = log.substr(start, log.find('\n', start) + 1 - start);
    EXPECT_LE(second.size(), 4096u + 8u);
    EXPECT_TRUE(second.ends_with(" [cut]\n")) << second;

    // past 1 MiB the log moves aside and starts again
    root.write(tmp.substr(root.path().size() + 1) + "/vaskit.log",
               std::string(1024 * 1024 + 1, 'x') + "\n");
    launchAndRun();
    // The planted text is 1024 * 1024 + 1 characters and a line break, hence + 2. The exact size
    // shows that the log was moved before this run wrote anything into it.
    EXPECT_EQ(std::filesystem::file_size(tmp + "/vaskit.log.1"), 1024u * 1024u + 2u);
    log = logOf(tmp, 2);
    // Start and end of this run stand in the fresh log, and nothing of the old one.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log.substr(0, 200);
}

// What the launcher says through its report channel, which ends when it does.
std::pair<ProgramRun, std::string> runReporting(const std::function<ProgramRun(int)>& run) {
    // The launcher ends before the reading starts, so what it says waits in the pipe; a report
    // larger than the pipe holds would leave both waiting.
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    const ProgramRun result = run(channel[1]);
    // The test's own writing end has to be closed first: while it is open, read() below would
    // never see the end of the report.
    close(channel[1]);
    std::string said;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    return {result, said};
}

TEST_F(VaskitTest, SaysWhyNothingRanThroughItsChannelAndLogsEachStartAndEnd) {
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 1);
    chooseFile("game.rom");
    ASSERT_EQ(launch().outcome, Outcome::Started);
    // Tells the launcher the number of the pipe's writing end, which the child inherits; without
    // the variable it reports to nobody.
    const auto reporting = [&](int channel) {
        return runVaskit({}, {{"PELOX_REPORT_FD", std::to_string(channel)}});
    };

    auto [ran, said] = runReporting(reporting);
    EXPECT_EQ(ran.status, 0) << ran.output;
    // The whole report of a good run: one word and a line break, and nothing more when the
    // emulator ends.
    EXPECT_EQ(said, "running\n") << "the emulator ran and ended well";
    EXPECT_NE(readRecord(emulatorRecord()).peloxTmp, "") << "the emulator is not handed it";

    // found, but no program the system can run: the exec itself fails
    std::filesystem::remove(emu + "/runemu");
    // Executable by its rights, so the search for the program accepts it and the system is the
    // first to refuse.
    root.write("emu/runemu", "\x01\x02 no program");
    std::filesystem::permissions(emu + "/runemu", std::filesystem::perms::owner_all);
    // The two names were bound without const above, so they can be assigned again through
    // std::tie.
    std::tie(ran, said) = runReporting(reporting);
    EXPECT_NE(ran.status, 0);
    EXPECT_TRUE(said.starts_with("nothing run\ncannot run " + emu + "/runemu")) << said;
    const std::string log = logOf(tmp, 3);
    // Two lines from the good run and one from the failed one.
    ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
    EXPECT_NE(log.find("running"), std::string::npos) << log;
    // First and last place agree, so the word stands there once: the start that failed was not
    // logged as running.
    EXPECT_EQ(log.find("running"), log.rfind("running")) << "a line a start: " << log;
    EXPECT_NE(log.find("nothing run: cannot run"), std::string::npos) << log;

    root.write("home/pelox.cmd", "");
    std::tie(ran, said) = runReporting(reporting);
    EXPECT_NE(said.find("is empty"), std::string::npos) << said;
}

// A TMPDIR that anyone can write, without the sticky bit: the launcher makes nothing there, runs
// nothing, and tells the window why.
TEST_F(VaskitTest, MakesNothingInATemporaryFolderThatOthersCouldSwap) {
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 1);
    chooseFile("game.rom");
    const std::string shared = root.makeFolder("shared");
    // perms::all is 0777 without the sticky bit, so any user could rename or replace what others
    // put there.
    std::filesystem::permissions(shared, std::filesystem::perms::all);
    // what the window shows under that TMPDIR, and what the launcher falls back on
    controls->Text3.setText(shared + "/peloxtmp-" + std::to_string(geteuid()));
    ASSERT_EQ(launch().outcome, Outcome::Started);
    // TMPDIR is given here, so runVaskit() does not point it back at the tree.
    const auto [ran, said] = runReporting([&](int channel) {
        return runVaskit({}, {{"TMPDIR", shared}, {"PELOX_REPORT_FD", std::to_string(channel)}});
    });
    EXPECT_NE(ran.status, 0);
    EXPECT_FALSE(exists(emulatorRecord()));
    // Neither the temporary folder nor a log inside it was made. With the fallback refused as
    // well, the channel is the way left to tell the window.
    EXPECT_TRUE(std::filesystem::is_empty(shared));
    EXPECT_NE(said.find("lies in " + shared +
                        ", which other users can write and which has no sticky bit: the path "
                        "the emulator is given could be swapped there"),
              std::string::npos)
        << said;
}

TEST_F(VaskitTest, ExitsWithTheEmulatorsStatus) {
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 1);
    chooseFile("game.rom");
    ASSERT_EQ(launch().outcome, Outcome::Started);
    // The recorder ends with the code this variable holds; the launcher must hand on that very
    // number, not just some failure.
    EXPECT_EQ(runVaskit({}, {{"RECORD_ARGS_EXIT", "7"}}).status, 7);
}

// What the launcher did with an emulator, seen from outside: its two outputs apart, its report
// as the window reads it, and whether the emulator had marked its end when the report ended.
struct Watched {
    // Stays -1 until the launcher has been waited for; a launcher killed by a signal gives 128
    // plus its number, as in a shell.
    int status = -1;
    std::string output, error, said;
    bool reportedBeforeEnd = false;
};

// The launcher started as GO starts it, with a report channel, and an emulator written as a
// shell script.
class VaskitWatchTest : public VaskitTest {
protected:
    // pelox.cmd is written once here. Each test then only swaps the program behind the emulator's
    // name, so the same command serves scripts of every kind. EXPECT is used because ASSERT does
    // not compile in a constructor.
    VaskitWatchTest() {
        root.write("roms/game.rom", "");
        useModel({"ROM"}, 1);
        chooseFile("game.rom");
        EXPECT_EQ(launch().outcome, Outcome::Started);
    }

    // The emulator; it finds its own files by "$0".
    void emulator(const std::string& script) {
        // Replaces the recorder or the script of the case before. The marks go too: a ".go" left
        // over would let the next script run on without waiting, and an old ".ready" would have
        // the test signal too early.
        std::filesystem::remove(emu + "/runemu");
        root.write("emu/runemu", "#!/bin/sh\n" + script);
        std::filesystem::permissions(emu + "/runemu", std::filesystem::perms::owner_all);
        for (const std::string mark : {".ready", ".go", ".ending"})
            std::filesystem::remove(emu + "/runemu" + mark);
    }
    std::string mark(const std::string& name) const { return emu + "/runemu." + name; }

    // Runs the launcher to its end; during(pid, reported) runs meanwhile, reported set once the
    // report has ended. windowGone: the channel's reading end is closed before anything is said.
    Watched watch(const std::function<void(pid_t, const std::atomic<bool>&)>& during = {},
                  bool windowGone = false) {
        // Everything the child needs is built before the fork. This process may have threads by
        // then, and between fork and exec a child of such a process may not allocate memory.
        std::vector<std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view variable(*entry);
            // The inherited values are left out so that the ones added below are not second
            // entries of the same name, of which the launcher might see the wrong one.
            if (!variable.starts_with("XDG_RUNTIME_DIR=") && !variable.starts_with("TMPDIR=") &&
                !variable.starts_with("PELOX_REPORT_FD="))
                variables.emplace_back(variable);
        }
        int channel[2];
        // Close-on-exec keeps the reading end out of the launcher. With a reader of its own it
        // would never notice that the window has gone.
        EXPECT_EQ(pipe2(channel, O_CLOEXEC), 0);
        variables.push_back("XDG_RUNTIME_DIR=");
        variables.push_back("TMPDIR=" + root.path());
        variables.push_back("PELOX_REPORT_FD=" + std::to_string(channel[1]));
        // These pointers reach into the strings of variables, which must not grow or move from
        // here on.
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string program = VASKIT_PATH;
        char* argv[] = {program.data(), nullptr};
        const std::string output = root / "vaskit.out", error = root / "vaskit.err";
        int outputFd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int errorFd = open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int readEnds[2] = {-1, -1};
        if (outputs != Outputs::Files) { // pipes instead, read slowly or not at all meanwhile
            close(outputFd);
            close(errorFd);
            int pipes[2][2];
            EXPECT_EQ(pipe2(pipes[0], O_CLOEXEC), 0);
            EXPECT_EQ(pipe2(pipes[1], O_CLOEXEC), 0);
            readEnds[0] = pipes[0][0];
            readEnds[1] = pipes[1][0];
            outputFd = pipes[0][1];
            errorFd = pipes[1][1];
            // Filled without blocking until a write fails, which is when the pipe is full. The
            // flag belongs to the open pipe and not to this process, so it is taken back, or the
            // launcher would find its output non-blocking.
            for (int i = 0; i < 2 && outputs == Outputs::Full; ++i) {
                const std::string fill(64 * 1024, '.');
                fcntl(pipes[i][1], F_SETFL, O_NONBLOCK);
                while (write(pipes[i][1], fill.data(), fill.size()) > 0) {
                }
                fcntl(pipes[i][1], F_SETFL, 0);
            }
        }
        std::atomic<bool> heard{false}; // the window has been told something
        std::atomic<bool> reported{windowGone};
        std::string piped[2];
        std::thread pipeReaders[2];
        // One thread for each output, since one that waits on standard output could leave standard
        // error to fill up.
        for (int i = 0; i < 2 && outputs != Outputs::Files; ++i)
            pipeReaders[i] = std::thread([&, i] {
                char piece[16 * 1024];
                for (;;) {
                    // Nothing is taken from the full pipes until the window has heard something or
                    // its report has ended. A launcher that writes to its own output first would
                    // be stuck here until the deadline.
                    if (outputs == Outputs::Full && !heard && !reported) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        continue;
                    }
                    if (outputs == Outputs::Unread) { // until the launcher has ended
                        // With no events asked for, poll() reports only a hang-up or an error, so
                        // this wakes when the last writer has closed and not when data comes in.
                        pollfd hungUp{readEnds[i], 0, 0};
                        if (poll(&hungUp, 1, 10) == 0)
                            continue;
                        fcntl(readEnds[i], F_SETFL, O_NONBLOCK);
                    } else {
                        // At most 16 KiB every 10 ms, so 2 MiB take at least 128 rounds, well over
                        // a second.
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                    const ssize_t got = read(readEnds[i], piece, sizeof piece);
                    if (got <= 0)
                        break;
                    piped[i].append(piece, static_cast<std::size_t>(got));
                }
                close(readEnds[i]);
            });
        const pid_t child = fork();
        if (child == 0) {
            // The copies made by dup2 do not carry close-on-exec, so 1 and 2 stay open in the
            // launcher while the descriptors they came from close.
            dup2(outputFd, 1);
            dup2(errorFd, 2);
            // Clears close-on-exec on the report channel alone, whose number the launcher has been
            // told.
            fcntl(channel[1], F_SETFD, 0);
            if (chdir(home.c_str()) == 0)
                execve(argv[0], argv, envp.data());
            // Reached only if chdir or execve failed. _exit skips exit handlers and the test's
            // copied output buffers, which the parent still has to write itself.
            _exit(127);
        }
        // The parent's writing ends must go, or neither the report nor the piped outputs would
        // ever come to an end for the readers.
        close(outputFd);
        close(errorFd);
        close(channel[1]);
        if (windowGone)
            close(channel[0]);

        Watched watched;
        // One deadline for the report and for the launcher, so a launcher that hangs fails the
        // test instead of stopping the whole run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::thread reader([&] {
            if (windowGone)
                return;
            char buffer[4096];
            for (;;) {
                pollfd readable{channel[0], POLLIN, 0};
                // Short waits let the deadline be noticed. Past it the loop goes on to a blocking
                // read, which returns once the channel's last writer is gone.
                if (poll(&readable, 1, 100) == 0 && std::chrono::steady_clock::now() < deadline)
                    continue;
                const ssize_t got = read(channel[0], buffer, sizeof buffer);
                if (got <= 0)
                    break;
                watched.said.append(buffer, static_cast<std::size_t>(got));
                heard = true;
            }
            // Looked at as soon as the report ends: a script makes this mark when its own end is
            // near, so a missing mark means that the report came first. It tells something only
            // for scripts that make the mark.
            watched.reportedBeforeEnd = !exists(mark("ending"));
            close(channel[0]);
            // Set last, so that whoever sees it true also finds the report complete.
            reported = true;
        });
        // Runs before the launcher is waited for, so its process number stays valid here even if
        // it has ended already. The deadline is not enforced meanwhile, so a callback has to bound
        // its own waiting.
        if (during)
            during(child, reported);
        int status = 0;
        // Asks without blocking, so that the deadline can be checked between two looks.
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                kill(child, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The report is filled in by the thread and may be read only after this.
        reader.join();
        watched.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // With pipes these files exist but are empty; the loop below puts the piped text in their
        // place.
        watched.output = readFile(output);
        watched.error = readFile(error);
        for (int i = 0; i < 2 && outputs != Outputs::Files; ++i) {
            pipeReaders[i].join();
            (i == 0 ? watched.output : watched.error) = piped[i];
        }
        return watched;
    }

    // Where the launcher's own outputs go: files, or pipes read slowly, or read by nobody until
    // the launcher has ended (a terminal paused with Ctrl+S), or full already and read by nobody
    // until the window has been told something (a terminal paused long before the launch).
    enum class Outputs { Files, ReadSlowly, Unread, Full };
    // Read by watch(), so a test sets it beforehand; it stays in force for the later calls of the
    // same test.
    Outputs outputs = Outputs::Files;

    std::string lastLogLine() const {
        const std::string log = readFile(tmp + "/vaskit.log");
        // Starts at the character before the final line break, as the break itself would be found
        // otherwise: in "a\nb\n" the search starts at b, finds the first break and gives "b\n". A
        // log of one line has no earlier break and is returned whole.
        const std::size_t start = log.rfind('\n', log.size() - 2);
        return log.substr(start == std::string::npos ? 0 : start + 1);
    }
};

// An emulator that fails at once is told with its own words; one that ends well is not; the
// launcher adds nothing to what the emulator writes and ends with its status.
TEST_F(VaskitWatchTest, TellsAnEmulatorThatFailsAtOnceInItsOwnWords) {
    struct Case {
        std::string what, script;
        int status;
        std::string said, output, log;
    };
    // An empty said with a failing status means that the report is too long to write out and only
    // its ends are checked. Standard output and standard error share one tail, so the words of
    // both appear in the report. The last script writes 2000 lines of 12 bytes, 24000 in all.
    const std::vector<Case> cases = {
        {"fails at once",
         "echo 'Could not run game. Are you sure?' >&2\necho 'mGBA 0.10'\nexit 1\n", 1,
         "ended at once\nrunemu ended at once with code 1. Its last lines:\n"
         "Could not run game. Are you sure?\nmGBA 0.10",
         "mGBA 0.10\n", "runemu ended at once with code 1 after "},
        {"ended by a signal", "echo 'about to crash' >&2\nkill -SEGV $$\n", 128 + SIGSEGV,
         "ended at once\nrunemu was ended by signal 11. Its last lines:\nabout to crash", "",
         "runemu was ended by signal 11 after "},
        {"says nothing", "exec >&- 2>&-\nexit 255\n", 255,
         "ended at once\nrunemu ended at once with code 255, saying nothing.", "",
         "runemu ended at once with code 255 after "},
        {"ends well at once, as the DOSBox demo does", "echo 'demo done'\nexit 0\n", 0, "running\n",
         "demo done\n", "runemu ended with code 0 after "},
        {"lines past the bound",
         "yes 'an old line' | head -n 2000 >&2\necho 'the last one'\n"
         "exit 3\n",
         3, "", "the last one\n", "runemu ended at once with code 3 after "},
    };
    // The log grows from case to case, so each one looks at its last line only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emulator(c.script);
        const Watched watched = watch();
        EXPECT_EQ(watched.status, c.status);
        EXPECT_EQ(watched.output, c.output);
        EXPECT_TRUE(lastLogLine().find(c.log) != std::string::npos) << lastLogLine();
        EXPECT_LE(watched.said.size(), launchfile::ReportLimit);
        if (c.status == 0) {
            // An emulator that ends well at once has started as far as the window is concerned,
            // and what it wrote is not repeated.
            EXPECT_EQ(watched.said, c.said);
            EXPECT_EQ(watched.error, "") << "the launcher itself says nothing";
            continue;
        }
        if (!c.said.empty()) {
            EXPECT_EQ(watched.said, c.said);
        } else { // the report holds the last of the lines, each whole, and the end
            // The oldest lines are dropped whole: right after the heading stands a complete line,
            // not the tail of one.
            EXPECT_TRUE(watched.said.ends_with("\nan old line\nthe last one")) << watched.said;
            EXPECT_TRUE(watched.said.find("lines:\nan old line\n") != std::string::npos)
                << watched.said.substr(0, 200);
            // Within 200 bytes of the limit, so the report keeps as many lines as fit and does not
            // give up early.
            EXPECT_GT(watched.said.size(), launchfile::ReportLimit - 200);
        }
        // on standard error after the emulator's own: the reason in one line
        const std::string reason = watched.said.substr(watched.said.find('\n') + 1);
        // The report's first line is the verdict for the window and is left out here; the rest
        // follows on one line. For the signal case that gives "vaskit: runemu was ended by signal
        // 11. Its last lines: about to crash".
        std::string line = "vaskit: " + reason;
        std::replace(line.begin(), line.end(), '\n', ' ');
        EXPECT_TRUE(watched.error.ends_with(line + "\n")) << watched.error.substr(0, 300);
        if (c.what != "says nothing") { // the log line the same, control bytes escaped
            EXPECT_NE(lastLogLine().find(" s. Its last lines:\\x0A"), std::string::npos)
                << lastLogLine();
        }
    }
}

TEST_F(VaskitWatchTest, PassesOutputThroughByteForByte) {
    // 3 MiB is far more than a pipe holds, so the launcher has to pass it on in many pieces. The
    // bytes look random but are the same in every run, and begin with a NUL.
    std::string bytes(3 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string output = root.write("blob.out", bytes);
    // A different stretch of the same bytes, so that outputs swapped or mixed up would show.
    const std::string error = root.write("blob.err", bytes.substr(12345, 1024 * 1024));
    // One cat runs in the background so that both outputs are written at the same time; wait keeps
    // the script alive until it is done.
    emulator("cat '" + output + "' &\ncat '" + error + "' >&2\nwait\n");
    const Watched watched = watch();
    EXPECT_EQ(watched.status, 0);
    // Compared inside EXPECT_TRUE so that a failure prints the size and not megabytes of bytes.
    EXPECT_TRUE(watched.output == readFile(output)) << watched.output.size();
    EXPECT_TRUE(watched.error == readFile(error)) << watched.error.size();
    EXPECT_EQ(watched.said, "running\n");
}

// A reader slower than the emulator loses nothing: the emulator is held back while the launcher's
// own output catches up.
TEST_F(VaskitWatchTest, AReaderSlowerThanTheEmulatorLosesNothing) {
    std::string bytes(2 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string blob = root.write("blob", bytes);
    // Both outputs carry the full 2 MiB, so both have to be held back at once.
    emulator("cat '" + blob + "' &\ncat '" + blob + "' >&2\nwait\n");
    outputs = Outputs::ReadSlowly;
    const Watched watched = watch();
    EXPECT_EQ(watched.status, 0);
    EXPECT_TRUE(watched.output == bytes) << watched.output.size();
    EXPECT_TRUE(watched.error == bytes) << watched.error.size();
    // The log would count dropped bytes, so the missing word shows that the launcher waited for
    // its reader.
    EXPECT_EQ(lastLogLine().find("dropped"), std::string::npos) << lastLogLine();
}

// Outputs that nobody reads (a terminal paused with Ctrl+S) hold back neither the emulator nor
// what the window and the log are told: past a bounded amount the launcher drops what comes, and
// the log counts it.
TEST_F(VaskitWatchTest, OutputsNobodyReadsHoldBackNeitherTheEmulatorNorItsReport) {
    const struct {
        const char* what;
        const char* redirect;
        const char* output;
    } cases[] = {{"standard output", "", "standard output"},
                 {"standard error", " >&2", "standard error"}};
    // The readers take nothing until every writer has closed, so whatever does not fit in the pipe
    // and in the launcher's own store has to go.
    outputs = Outputs::Unread;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 4,000,000 bytes on one output, then a failure at once: a launcher that waited for its
        // reader would never come to report it.
        emulator(std::string("head -c 4000000 /dev/zero") + c.redirect +
                 "\necho failed >&2\nexit 1\n");
        const Watched watched = watch();
        EXPECT_EQ(watched.status, 1);
        EXPECT_TRUE(watched.said.starts_with("ended at once\nrunemu ended at once with code 1"))
            << watched.said;
        EXPECT_TRUE(watched.reportedBeforeEnd);
        const std::string log = readFile(tmp + "/vaskit.log");
        // The last such entry, as the case before left one of its own in the same log.
        const std::size_t ended = log.rfind("runemu ended at once with code 1 after ");
        ASSERT_NE(ended, std::string::npos) << log;
        const std::size_t dropped = log.find(" bytes that runemu wrote on its ", ended);
        ASSERT_NE(dropped, std::string::npos) << log;
        // Goes back from the words after the number to the "dropped " before it, eight characters
        // long, so the number lies between the two: in "dropped 3900000 bytes that" it is 3900000.
        const std::size_t count = log.rfind("dropped ", dropped) + 8;
        // A floor and not an exact count, as how much fits into the pipes depends on the system.
        EXPECT_GT(std::stoll(log.substr(count, dropped - count)), 1000000) << log;
        EXPECT_NE(log.find(std::string("on its ") + c.output + ": the launcher's own", dropped),
                  std::string::npos)
            << log;
        EXPECT_LT(watched.output.size() + watched.error.size(), std::size_t{4000000});
    }
}

// Outputs full since before the launch hold back no reason why nothing ran: the window is told
// it first.
TEST_F(VaskitWatchTest, OutputsFullSinceBeforeTheLaunchHoldBackNoReasonWhyNothingRan) {
    // With no program to start, the launcher's only task is to say why.
    std::filesystem::remove(emu + "/runemu");
    outputs = Outputs::Full;
    const Watched watched = watch();
    EXPECT_EQ(watched.status, 1);
    EXPECT_TRUE(watched.said.starts_with("nothing run\nno emulator program runemu"))
        << watched.said;
    // The filling stands in front of the reason in the same pipe, so only the end is compared. It
    // also shows that the launcher still delivered its line once somebody read.
    EXPECT_TRUE(watched.error.ends_with(watched.said.substr(watched.said.find('\n') + 1) + "\n"))
        << watched.error.substr(watched.error.size() -
                                std::min<std::size_t>(300, watched.error.size()));
    EXPECT_NE(lastLogLine().find("nothing run: no emulator program runemu"), std::string::npos)
        << lastLogLine();
}

// TERM, INT and HUP reach the emulator; whatever it makes of them, an end asked for is no
// failure to tell.
TEST_F(VaskitWatchTest, PassesSignalsOnAndKeepsTheEmulatorsStatus) {
    // The ready mark is made after the traps are set, so a signal sent on seeing it cannot come
    // too early. A shell runs a trap only once its current command has ended, hence the short
    // sleeps.
    const std::string traps = "trap 'echo got TERM; exit 3' TERM\n"
                              "trap 'echo got INT; exit 4' INT\n"
                              "trap 'echo got HUP; exit 5' HUP\n"
                              ": >\"$0.ready\"\n"
                              "while :; do sleep 0.02; done\n";
    struct Case {
        std::string what, script;
        int signal;
        int status;
        std::string output, log;
    };
    // Three traps with a status each, so that a signal passed on as another one would show. Then a
    // script with no trap, which the signal ends, giving 128 + 15, and one that ignores the signal
    // and ends in its own time.
    const std::vector<Case> cases = {
        {"TERM", traps, SIGTERM, 3, "got TERM\n", "runemu ended with code 3, asked to end after"},
        {"INT", traps, SIGINT, 4, "got INT\n", "runemu ended with code 4, asked to end after"},
        {"HUP", traps, SIGHUP, 5, "got HUP\n", "runemu ended with code 5, asked to end after"},
        {"TERM unhandled", ": >\"$0.ready\"\nwhile :; do sleep 0.02; done\n", SIGTERM,
         128 + SIGTERM, "", "runemu was ended by signal 15, asked to end after"},
        {"TERM ignored",
         "trap '' TERM\n: >\"$0.ready\"\n"
         "while [ ! -e \"$0.go\" ]; do sleep 0.02; done\necho went on\n",
         SIGTERM, 0, "went on\n", "runemu ended with code 0, asked to end after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emulator(c.script);
        bool ranOn = false;
        const Watched watched = watch([&](pid_t launcher, const std::atomic<bool>&) {
            ASSERT_TRUE(waitForFile(mark("ready")));
            kill(launcher, c.signal);
            // Time for a launcher that ends on the signal by mistake to do so, before the check
            // below looks.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            siginfo_t ended{}; // looked at, and left for watch() to reap
            waitid(P_PID, static_cast<id_t>(launcher), &ended, WEXITED | WNOHANG | WNOWAIT);
            // With WNOHANG the number stays zero while the launcher still runs, which is why the
            // structure is cleared first.
            ranOn = ended.si_pid == 0;
            // Written only after that look, so the script that ignores TERM cannot have ended by
            // itself before it.
            root.write("emu/runemu.go", "");
        });
        EXPECT_EQ(watched.status, c.status);
        EXPECT_EQ(watched.output, c.output);
        // The statuses 3, 4 and 5 come within the first seconds and would otherwise be told as
        // failures; the signal passed on before makes the difference.
        EXPECT_EQ(watched.said, "running\n");
        EXPECT_EQ(watched.error, "");
        EXPECT_NE(lastLogLine().find(c.log), std::string::npos) << lastLogLine();
        if (c.status == 0) {
            EXPECT_TRUE(ranOn) << "the launcher waits for an emulator that goes on";
        }
    }
}

// A signal the launcher's caller ignores (nohup, a background job of a script) stays ignored in
// the emulator, so a hang-up of the terminal does not end a game started that way.
TEST_F(VaskitWatchTest, LeavesIgnoredSignalsIgnored) {
    // The script prints its own mask of ignored signals in hexadecimal, as the kernel shows it.
    emulator("sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status\n");
    struct sigaction ignore {
    }, savedHangUp{}, savedInterrupt{};
    ignore.sa_handler = SIG_IGN;
    // Ignored in the test process itself, since that state passes on through fork and exec to the
    // launcher and from there to the emulator.
    sigaction(SIGHUP, &ignore, &savedHangUp);
    sigaction(SIGINT, &ignore, &savedInterrupt);
    const Watched watched = watch();
    // Put back before the checks, so that a failing ASSERT cannot leave the later tests with
    // signals ignored.
    sigaction(SIGHUP, &savedHangUp, nullptr);
    sigaction(SIGINT, &savedInterrupt, nullptr);
    ASSERT_EQ(watched.status, 0);
    const unsigned long long ignored = std::stoull(watched.output, nullptr, 16);
    // Signal n is bit n - 1: HUP is 1 and INT is 2, so a mask ending in 3 has both. TERM, bit 14,
    // was not ignored by the caller and must not be in the emulator either.
    EXPECT_NE(ignored & (1ull << (SIGHUP - 1)), 0u) << watched.output;
    EXPECT_NE(ignored & (1ull << (SIGINT - 1)), 0u) << watched.output;
    EXPECT_EQ(ignored & (1ull << (SIGTERM - 1)), 0u) << watched.output;
}

// The report comes when the emulator ends, the output still goes through: a program it left
// behind writes on, and the launcher stays until that one's output has ended too.
TEST_F(VaskitWatchTest, StaysWhileAProgramLeftBehindWrites) {
    // The script itself ends at once with 0, while the part in the background keeps the outputs
    // open. It makes its mark before it writes, so the mark shows that this part has gone on.
    emulator("(while [ ! -e \"$0.go\" ]; do sleep 0.02; done; : >\"$0.ending\"\n"
             " echo 'left behind') &\nexit 0\n");
    bool reportedFirst = false;
    const Watched watched = watch([&](pid_t, const std::atomic<bool>& reported) {
        // Waits ten seconds at most, within the deadline of watch(). The go mark is written in
        // either case, or the program left behind would loop for ever.
        for (int tries = 0; !reported && tries < 1000; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reportedFirst = reported;
        root.write("emu/runemu.go", "");
    });
    EXPECT_TRUE(reportedFirst);
    EXPECT_TRUE(watched.reportedBeforeEnd);
    EXPECT_EQ(watched.status, 0);
    EXPECT_EQ(watched.said, "running\n");
    EXPECT_EQ(watched.output, "left behind\n");
}

// A window gone before it reads: the launcher's report goes nowhere, and the launcher and the
// emulator go on regardless.
TEST_F(VaskitWatchTest, AWindowGoneBeforeTheReportEndsNothing) {
    // One round with the report of a good run and one with that of a failure, as the two are
    // written at different points. Writing to a pipe without a reader raises SIGPIPE, which would
    // end the launcher with 128 + 13.
    for (const int status : {0, 1}) {
        emulator("echo 'still here'\nexit " + std::to_string(status) + "\n");
        const Watched watched = watch({}, true);
        EXPECT_EQ(watched.status, status) << "no death by SIGPIPE";
        EXPECT_EQ(watched.output, "still here\n");
    }
}

// Past its first seconds the emulator has started: the window hears so then, and a failure
// after it goes to the log alone.
TEST_F(VaskitWatchTest, AFailureAfterTheFirstSecondsIsLoggedOnly) {
    // Half a second past the launcher's own bound, taken from its constant. The log check below
    // expects "5." and so relies on that bound being five seconds; the two have to be changed
    // together.
    const double seconds = std::chrono::duration<double>(vaskit::EarlyEnd).count() + 0.5;
    emulator("sleep " + std::to_string(seconds) + "\n: >\"$0.ending\"\necho 'lost' >&2\nexit 2\n");
    const Watched watched = watch();
    EXPECT_EQ(watched.status, 2);
    EXPECT_EQ(watched.said, "running\n");
    // The script makes its mark after the sleep, so a report that ended without it came while the
    // emulator was still running.
    EXPECT_TRUE(watched.reportedBeforeEnd) << "said while the emulator still ran";
    EXPECT_EQ(watched.error, "lost\n") << "the emulator's own words, nothing of the launcher's";
    EXPECT_NE(lastLogLine().find("runemu ended with code 2 after 5."), std::string::npos)
        << lastLogLine();
}

TEST_F(VaskitTest, ABadCommandFileRunsNothingAndSaysWhy) {
    const std::vector<std::string> good = {" 1 ", home, tmp,   "RUNEMU", emu,  "game.rom",
                                           roms,  "",   " 1 ", "ROM",    "nil"};
    // the good file with line n (from 1) in place
    const auto withLine = [&](std::size_t n, const std::string& line) {
        std::string text;
        for (std::size_t i = 0; i < good.size(); ++i)
            text += (i + 1 == n ? line : good[i]) + "\r\n";
        return text;
    };
    root.write("roms/game.rom", "");
    // A count of 2 takes "nil" for the second extension and then finds no end, hence "is short".
    // The text with a NUL is given its length of 12, as it would otherwise stop at the NUL.
    // "../x.rom" and "../emu/runemu" are refused for their form, whether or not they lead
    // anywhere.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "is empty"},
        {crlf({" 1 ", home, tmp}), "is short"},
        {withLine(1, "abc"), "line 1"},
        {withLine(9, "two"), "line 9"},
        {withLine(9, " 2 "), "is short"},
        {withLine(11, "end"), "\"nil\" expected"},
        {std::string("\x01\x02\0\xff garbage", 12), "NUL"},
        {withLine(4, "NOSUCHEMU"), "no emulator program nosuchemu"},
        {withLine(6, "other.rom"), "no ROM file other.rom"},
        {withLine(6, "../x.rom"), "no plain name"},
        {withLine(8, R"(-a "open)"), "double quote open"},
        {withLine(4, "../emu/runemu"), "no plain program name"},
        {withLine(8, std::string(200 * 1024, 'x')), "longer than the limit of 128 KiB"},
    };
    for (const auto& [content, message] : cases) {
        SCOPED_TRACE(message);
        root.write("home/pelox.cmd", content);
        const ProgramRun run = runVaskit();
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find("vaskit: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
        EXPECT_FALSE(exists(emulatorRecord()));
    }
    // Now there is no file at all, which is told apart from an empty one.
    std::remove(commandFile().c_str());
    ProgramRun run = runVaskit();
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("cannot read " + home + "/pelox.cmd"), std::string::npos)
        << run.output;
    run = runVaskit({"a", "b"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("usage"), std::string::npos) << run.output;

    // Shows that the cases above failed for the line they changed, and not for something wrong in
    // the common text.
    root.write("home/pelox.cmd", withLine(0, "")); // and the same file is good as it stands
    EXPECT_EQ(runVaskit().status, 0);
}

TEST_F(VaskitTest, ReadsTheFileItIsGivenWithAnyLineEnds) {
    root.write("roms/Game.Rom", "");
    // Names in another case than on disk: the emulator still gets "Game.Rom", the name the file
    // really has.
    const std::string lines[] = {" 1 ", home,     tmp,   "runemu", emu,  "GAME.ROM",
                                 roms,  "-x a,b", " 1 ", "ROM",    "nil"};
    for (const std::string end : {"\n", "\r", "\r\n"}) {
        std::string content;
        for (const std::string& line : lines)
            content += line + end;
        const std::string path = root.write("elsewhere/launch file.cmd", content);
        // The path is an argument and the launcher runs outside the home folder, so the commands
        // cannot come from the home's own pelox.cmd.
        const ProgramRun run = runVaskit({path}, {}, root.path());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(readRecord(emulatorRecord()).arguments, (Args{"-x", "a,b", "Game.Rom"}));
    }
}

TEST_F(VaskitTest, FindsTheEmulatorOnThePathWhenItsFolderHasNone) {
    std::remove((emu + "/runemu").c_str());
    const std::string bin = root.makeFolder("bin");
    copyProgram(RECORD_ARGS_PATH, bin + "/runemu");
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 0);
    chooseFile("game.rom");
    ASSERT_EQ(launch().outcome, Outcome::Started);
    // a relative entry names no folder of its own: the one the launcher runs in would count
    copyProgram(RECORD_ARGS_PATH, root.makeFolder("home/relative") + "/runemu");
    // The launcher runs in the home folder, where "relative" does hold a runemu. Both entries have
    // to be passed over, or whatever folder one happens to stand in could supply the program.
    ProgramRun run = runVaskit({}, {{"PATH", ".:relative"}});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("nor on PATH"), std::string::npos) << run.output;

    const std::string path = bin + ":" + std::getenv("PATH");
    // The record is sent to a place of its own, as the recorder would otherwise leave it beside
    // itself in bin, where emulatorRecord() does not look.
    run = runVaskit({}, {{"PATH", path}, {"RECORD_ARGS_FILE", root / "rec"}});
    ASSERT_EQ(run.status, 0) << run.output;
    const Record record = readRecord(root / "rec");
    EXPECT_EQ(record.arguments, Args{roms + "/game.rom"});
    // Still the emulator folder that was set, not the one on PATH where the program was found.
    EXPECT_EQ(record.workingFolder, emu);
}

// The package to install is named from the home's models of the command, where they agree.
TEST_F(VaskitTest, AProgramNotFoundNamesThePackageTheModelsName) {
    std::remove((emu + "/runemu").c_str());
    root.write("roms/game.rom", "");
    useModel({"ROM"}, 0);
    chooseFile("game.rom");
    ASSERT_EQ(launch().outcome, Outcome::Started);
    // Builds a small model file; an empty package leaves out its line altogether, so the model
    // names none.
    const auto modelText = [](const std::string& command, const std::string& package) {
        const std::string named = package.empty() ? "" : "Debian package: " + package + "\r\n";
        return "A model\r\n" + named +
               crlf({"-extentions", "1", "rom", "-emulator command", command, "0"});
    };
    // The command is compared without regard to case, and a model that names no package does not
    // count against those that agree. Two different names, or one that is no well-formed package
    // name, give no advice at all.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> models; // file name, content
        const char* advice;                                      // nothing: none
    } cases[] = {
        {"a model naming its package",
         {{"Run.mdl", modelText("runemu", "runemu-sdl")}},
         "; install the Debian package runemu-sdl"},
        {"two models that agree, and one that names none",
         {{"A.mdl", modelText("RunEmu", "runemu-sdl")},
          {"B.mdl", modelText("runemu", "runemu-sdl")},
          {"C.mdl", modelText("runemu", "")}},
         "; install the Debian package runemu-sdl"},
        {"two models that disagree",
         {{"A.mdl", modelText("runemu", "runemu-sdl")},
          {"B.mdl", modelText("runemu", "runemu-qt")}},
         nullptr},
        {"a model of another command", {{"Other.mdl", modelText("other", "other-emu")}}, nullptr},
        {"a model naming none", {{"Run.mdl", modelText("runemu", "")}}, nullptr},
        {"a malformed line", {{"Run.mdl", modelText("runemu", "RunEmu SDL")}}, nullptr},
        {"no model", {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Models of the case before would be counted among the present ones, so they go first.
        for (const std::string& old : test::namesIn(home))
            if (old.ends_with(".mdl"))
                std::remove((home + "/" + old).c_str());
        for (const auto& [name, content] : c.models)
            root.write("home/" + name, content);
        const ProgramRun run = runVaskit();
        EXPECT_NE(run.status, 0);
        const std::string notFound =
            "no emulator program runemu in the emulator folder " + emu + " nor on PATH";
        EXPECT_NE(run.output.find(notFound), std::string::npos) << run.output;
        // The line break after the advice shows that it ends the message. Without advice even the
        // word "install" must be missing, so no half sentence is left.
        if (c.advice)
            EXPECT_NE(run.output.find(std::string(c.advice) + "\n"), std::string::npos)
                << run.output;
        else
            EXPECT_EQ(run.output.find("install"), std::string::npos) << run.output;
    }
}

TEST_F(VaskitTest, GoRunsTheLauncherInstalledBesideTheProgram) {
    std::remove((home + "/vaskit").c_str()); // the one beside this test program takes over
    root.write("roms/Great Adventure.rom", "");
    useModel({"ROM"}, 0);
    chooseFile("Great Adventure.rom");
    // The wait below ends as soon as a record exists, so an older one must not be there.
    std::remove(emulatorRecord().c_str());
    const launch::LaunchResult result = launch();
    ASSERT_EQ(result.outcome, Outcome::Started) << result.message;
    // GO does not wait for the launcher it starts, unlike runVaskit(), so the record may come some
    // time after launch() has returned.
    ASSERT_TRUE(waitForFile(emulatorRecord()));
    const Record record = readRecord(emulatorRecord());
    EXPECT_EQ(record.arguments, Args{roms + "/Great Adventure.rom"});
    EXPECT_EQ(record.peloxTmp, "PELOX_TMP=" + tmp);
}

} // namespace
} // namespace pelox::test
