// The launcher on Windows, end to end: a pelox.cmd written by hand with drive-letter paths, and
// a recording emulator that says what it was given.

#include "platform/names.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pelox::test {
namespace {

using Args = std::vector<std::string>;
using Environment = std::vector<std::pair<std::string, std::string>>;

// The drive-letter form of a folder; under Wine the root of the host is a drive too.
std::string withDrive(const std::string& path) {
    return std::filesystem::absolute(path).string();
}

class VaskitWindows : public testing::Test {
protected:
    VaskitWindows()
        : home(withDrive(root.makeFolder("home"))), emu(withDrive(root.makeFolder("emu dir"))),
          roms(withDrive(root.makeFolder("my roms"))), tmp(withDrive(root / "tmp\\peloxtmp")) {
        copyProgram(RECORD_ARGS_PATH, emu + "\\runemu.exe");
        root.write("my roms\\Great Adventure.rom", "");
        root.makeFolder("my roms\\Game Folder");
    }

    // Writes pelox.cmd and runs the launcher in the home folder.
    ProgramRun launch(int mode, const std::string& command, const std::string& romName,
                      const std::string& options = "", const Environment& environment = {},
                      const std::string& emuFolder = "") {
        root.write("home\\pelox.cmd", crlf({" " + std::to_string(mode) + " ", home, tmp, command,
                                            emuFolder.empty() ? emu : emuFolder, romName, roms,
                                            options, " 1 ", "ROM", "nil"}));
        return runProgram(VASKIT_PATH, {}, home, environment);
    }

    // Runs the launcher as launch does; the record the emulator wrote at record.
    Record recorded(const std::string& record, int mode, const std::string& command,
                    const std::string& romName, const std::string& options = "",
                    const Environment& environment = {}) {
        std::filesystem::remove(record);
        const ProgramRun ran = launch(mode, command, romName, options, environment);
        EXPECT_EQ(ran.status, 0) << ran.output;
        EXPECT_TRUE(exists(record)) << ran.output;
        return exists(record) ? readRecord(record) : Record{};
    }

    Record run(int mode, const std::string& romName, const std::string& options = "") {
        return recorded(emu + "\\runemu.exe.record", mode, "RUNEMU.EXE", romName, options);
    }

    // A batch file in folder that hands its arguments to a recording program beside it, whose
    // record is returned.
    std::string batchEmulator(const std::string& folder, const std::string& name) {
        const std::string recorder = folder + "\\" + name + "-rec.exe";
        copyProgram(RECORD_ARGS_PATH, recorder);
        std::ofstream(folder + "\\" + name, std::ios::binary) << "@\"" << recorder << "\" %*\r\n";
        return recorder + ".record";
    }

    TempFolder root;
    std::string home, emu, roms, tmp;
};

TEST_F(VaskitWindows, FindsTheRomByItsNameInAnyCaseAndByItsShortName) {
    const std::string rom = roms + "\\Great Adventure.rom";
    struct Case {
        int mode;
        std::string name;
        std::string argument, workingFolder;
    };
    const Case cases[] = {
        {0, "Great Adventure.rom", rom, emu},
        {0, "GREAT ADVENTURE.ROM", rom, emu},
        {0, "GreatA~1.rom", rom, emu},
        {1, "Great Adventure.rom", "Great Adventure.rom", roms},
        {1, "GreatA~1.rom", "Great Adventure.rom", roms},
        {2, "great adventure.rom", "Great Adventure", roms},
        {2, "GreatA~1.rom", "Great Adventure", roms},
        {3, "Game Folder", roms + "\\Game Folder", emu},
        {3, "game folder", roms + "\\Game Folder", emu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ": " + c.name);
        const Record record = run(c.mode, c.name);
        // a name the file system takes in any case may go over as it was written
        ASSERT_EQ(record.arguments.size(), 1u);
        EXPECT_TRUE(platform::equalsNoCase(record.arguments[0], c.argument)) << record.arguments[0];
        EXPECT_TRUE(platform::equalsNoCase(record.workingFolder, c.workingFolder))
            << record.workingFolder;
        EXPECT_EQ(record.peloxTmp, "PELOX_TMP=" + tmp);
    }
    EXPECT_TRUE(exists(tmp + "\\vaskit.log"));
}

// The C runtime splits the command line again: blanks, quotes and backslashes must survive it.
TEST_F(VaskitWindows, HandsEveryArgumentOverIntactInEveryMode) {
    const std::string options =
        R"(plain "two words" "" "say ""hi""" ends\ "C:\with blank\" back\\slash %ROMNAME%)";
    const Args given = {"plain",        "two words", "", "say \"hi\"", "ends\\", "C:\\with blank\\",
                        "back\\\\slash"};
    for (int mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const std::string name = mode > 2 ? "Game Folder" : "Great Adventure.rom";
        Args expected = given;
        expected.push_back(name);
        EXPECT_EQ(run(mode, name, options).arguments, expected);
        // with no placeholder the ROM goes last, a name with blanks as one argument
        const Args last = run(mode, name, "-x").arguments;
        ASSERT_EQ(last.size(), 2u);
        EXPECT_EQ(last[0], "-x");
    }
}

// The emulator runs as the launcher's child: its words pass through, the launcher ends with its
// status, and one that fails at once is told in the launcher's own window and its log.
TEST_F(VaskitWindows, TellsAnEmulatorThatFailsAtOnceAndEndsWithItsStatus) {
    struct Case {
        std::string exit, say;
        int status;
        std::string told; // empty: nothing of the launcher's own
        std::string logged;
    };
    const Case cases[] = {
        {"0", "", 0, "", "runemu.exe ended with code 0 after "},
        {"1", "Could not run game.", 1,
         "vaskit: runemu.exe ended at once with code 1. Its last lines: Could not run game.",
         "runemu.exe ended at once with code 1 after "},
        {"0xC0000005", "", static_cast<int>(0xC0000005),
         "vaskit: runemu.exe ended at once with code 0xC0000005, saying nothing.",
         "runemu.exe ended at once with code 0xC0000005 after "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        const ProgramRun ran = launch(1, "RUNEMU.EXE", "Great Adventure.rom", "",
                                      {{"RECORD_ARGS_EXIT", c.exit}, {"RECORD_ARGS_SAY", c.say}});
        EXPECT_EQ(ran.status, c.status) << ran.output;
        EXPECT_NE(ran.output.find(c.say), std::string::npos) << ran.output;
        if (c.told.empty()) {
            EXPECT_EQ(ran.output.find("vaskit:"), std::string::npos) << ran.output;
        } else {
            EXPECT_NE(ran.output.find(c.told), std::string::npos) << ran.output;
        }
        const std::string log = readFile(tmp + "\\vaskit.log");
        const std::size_t logged = log.rfind(c.logged);
        ASSERT_NE(logged, std::string::npos) << log;
        EXPECT_GT(logged, log.rfind("running")) << log;
    }
}

// cmd.exe parses a batch file's command line: no ROM name or option may reach it as its own, and
// none may run a program of its choosing.
TEST_F(VaskitWindows, ABatchFileEmulatorGetsEveryNameWholeOrRefusesItSayingWhy) {
    const std::string record = batchEmulator(emu, "runemu.bat");
    // a cmd.exe or a pwn.bat wherever a search could find one: the home, the emulator and ROM
    // folders
    for (const std::string& folder : {home, emu, roms}) {
        copyProgram(RECORD_ARGS_PATH, folder + "\\cmd.exe");
        std::ofstream(folder + "\\pwn.bat", std::ios::binary) << "@echo pwned> \"" << root / "pwned"
                                                              << "\"\r\n";
    }
    const Args whole = {"Game&pwn&.rom",    "a&b.rom",     "^^caret^.rom",
                        "(paren) [x].rom",  "bang!x!.rom", "semi;co,eq=.rom",
                        "it's {x} `y`.rom", "@at.rom",     "two  blanks.rom"};
    for (const std::string& name : whole) {
        SCOPED_TRACE(name);
        root.write("my roms\\" + name, "");
        EXPECT_EQ(recorded(record, 0, "RUNEMU.BAT", name).arguments, Args{roms + "\\" + name});
        const Record byName = recorded(record, 1, "runemu.bat", name);
        EXPECT_EQ(byName.arguments, Args{name});
        EXPECT_TRUE(platform::equalsNoCase(byName.workingFolder, roms)) << byName.workingFolder;
    }
    // what no file name holds comes in the options
    EXPECT_EQ(
        recorded(record, 0, "RUNEMU.BAT", "a&b.rom",
                 R"("a""b" a|b <in> "end\" "mid\""x" "" "two words" ^ -x %ROMNAME%)")
            .arguments,
        (Args{"a\"b", "a|b", "<in>", "end\\", "mid\\\"x", "", "two words", "^", "-x", "a&b.rom"}));
    for (const std::string& folder : {home, emu, roms})
        EXPECT_FALSE(exists(folder + "\\cmd.exe.record")) << folder;
    EXPECT_FALSE(exists(root / "pwned"));

    struct Refused {
        std::string romName, options, emuFolder, reason;
    };
    const std::string percent = withDrive(root.makeFolder("emu 100%"));
    batchEmulator(percent, "runemu.bat");
    const Refused refused[] = {
        {"%USERNAME%.rom", "", emu,
         "the argument \"" + roms + "\\%USERNAME%.rom\" holds a %, which cmd.exe would expand"},
        {"100%.rom", "", emu,
         "the argument \"" + roms + "\\100%.rom\" holds a %, which cmd.exe would expand"},
        {"a&b.rom", "-x %PATH%", emu,
         "the argument \"%PATH%\" holds a %, which cmd.exe would expand"},
        {"a&b.rom", "", percent, "the batch file's path holds a %, which cmd.exe would expand"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.romName + " " + c.options);
        root.write("my roms\\" + c.romName, "");
        std::filesystem::remove(record);
        const ProgramRun ran = launch(0, "RUNEMU.BAT", c.romName, c.options, {}, c.emuFolder);
        EXPECT_NE(ran.status, 0);
        EXPECT_NE(ran.output.find(c.reason), std::string::npos) << ran.output;
        EXPECT_FALSE(exists(record));
    }
    EXPECT_NE(readFile(tmp + "\\vaskit.log").find("nothing run: "), std::string::npos);
}

// Windows finds a program written without an extension by PATHEXT's startable extensions, in its
// order: in the emulator folder, then on PATH.
TEST_F(VaskitWindows, ACommandWithoutAnExtensionIsFoundThroughPathext) {
    const std::string paths = withDrive(root.makeFolder("path dir"));
    const std::string exeRecord = emu + "\\record.exe.record";
    copyProgram(RECORD_ARGS_PATH, emu + "\\record.exe");
    root.write("emu dir\\record.vbs", "WScript.Quit 3\r\n");
    root.write("emu dir\\record.js", "WScript.Quit(3);\r\n");
    const std::string batchRecord = batchEmulator(emu, "record.bat");
    const std::string pathRecord = batchEmulator(paths, "pathemu.CMD");
    const std::string path = paths + ";" + std::getenv("PATH");
    const std::string hostile = R"(-x "Game&pwn&.rom" "a""b")";
    const Args given = {"-x", "Game&pwn&.rom", "a\"b", "Great Adventure.rom"};
    struct Case {
        std::string command, pathext, record;
    };
    const Case cases[] = {
        {"RECORD", ".COM;.EXE;.BAT;.CMD;.VBS;.JS", exeRecord},
        {"record", "", exeRecord}, // none set: .EXE before .BAT
        {"RECORD", ".VBS;.JS;.bat;.exe", batchRecord},
        {"RECORD", ".VBS;.JS;.EXE", exeRecord},
        {"Record.Bat", ".EXE", batchRecord},
        {"PATHEMU", ".COM;.EXE;.BAT;.CMD", pathRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " with PATHEXT " + c.pathext);
        for (const std::string& record : {exeRecord, batchRecord, pathRecord})
            std::filesystem::remove(record);
        EXPECT_EQ(recorded(c.record, 1, c.command, "Great Adventure.rom", hostile,
                           {{"PATHEXT", c.pathext}, {"PATH", path}})
                      .arguments,
                  given);
    }
    // a script is never run, and a failure says which names were looked for
    const ProgramRun ran =
        launch(1, "RECORD", "Great Adventure.rom", "", {{"PATHEXT", ".VBS;.JS"}});
    EXPECT_NE(ran.status, 0);
    EXPECT_NE(ran.output.find("no emulator program record (PATHEXT names none of .COM, .EXE, .BAT "
                              "and .CMD"),
              std::string::npos)
        << ran.output;
    const ProgramRun none =
        launch(1, "NOSUCH", "Great Adventure.rom", "", {{"PATHEXT", ".EXE;.CMD"}});
    EXPECT_NE(none.output.find("no emulator program nosuch (as nosuch.exe or nosuch.cmd) in the "
                               "emulator folder " +
                               emu),
              std::string::npos)
        << none.output;
}

// Every name of pelox.cmd beyond ASCII reaches the emulator whole, an .exe and a batch file
// alike, and the launch command file may be named by its path as the launcher's argument.
TEST(VaskitWindowsNames, EveryNameBeyondAsciiReachesTheEmulatorWhole) {
    TempFolder root;
    const std::string home = root.makeFolder("Home José");
    const std::string emu = root.makeFolder("Émulateurs 日本 🎮");
    const std::string roms = root.makeFolder("Café 日本");
    const std::string tmp = root / "Temp Zoë\\peloxtmp";
    const std::string rom = "Pokémon Ünïcode 🎲.rom";
    root.write("Café 日本/" + rom, "");
    copyProgram(RECORD_ARGS_PATH, emu + "\\runemu.exe");
    copyProgram(RECORD_ARGS_PATH, emu + "\\runemu-rec.exe");
    // the batch file's own text is in the console's code page: it names its recorder by its
    // own folder, which cmd.exe gives whole
    root.write("Émulateurs 日本 🎮/runemu.bat", "@\"%~dp0runemu-rec.exe\" %*\r\n");
    struct Case {
        std::string command, record, argument;
        std::vector<std::string> launcherArguments;
        std::string workingFolder;
    };
    const std::string commandFile = home + "\\pelox.cmd";
    const Case cases[] = {
        {"RUNEMU.EXE", emu + "\\runemu.exe.record", rom, {}, home},
        {"RUNEMU.BAT", emu + "\\runemu-rec.exe.record", rom, {}, home},
        {"RUNEMU.EXE", emu + "\\runemu.exe.record", rom, {commandFile}, root.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        root.write("Home José/pelox.cmd", crlf({" 1 ", home, tmp, c.command, emu, rom, roms,
                                                "-x \"Zoë 日本\"", " 1 ", "ROM", "nil"}));
        std::filesystem::remove(pathOf(c.record));
        const ProgramRun ran = runProgram(VASKIT_PATH, c.launcherArguments, c.workingFolder);
        EXPECT_EQ(ran.status, 0) << ran.output;
        ASSERT_TRUE(exists(c.record)) << ran.output;
        const Record record = readRecord(c.record);
        EXPECT_EQ(record.arguments, (Args{"-x", "Zoë 日本", rom}));
        EXPECT_EQ(record.workingFolder, roms);
        EXPECT_EQ(record.peloxTmp, "PELOX_TMP=" + tmp);
    }
    EXPECT_NE(readFile(tmp + "\\vaskit.log").find("running \"" + emu + "\\runemu.exe\""),
              std::string::npos);
}

// Windows starts no program in a folder whose name is longer than a current folder can be: the
// launcher runs nothing there and says why.
TEST(VaskitWindowsNames, AWorkingFolderPastWhatWindowsTakesIsRefusedSayingWhy) {
    TempFolder root;
    const std::string home = root.makeFolder("home");
    const std::string emu = root.makeFolder("emu");
    const std::string roms = root.makeFolder(std::string(120, 'r') + "\\" + std::string(140, 'o'));
    root.write(std::string(120, 'r') + "/" + std::string(140, 'o') + "/game.rom", "");
    copyProgram(RECORD_ARGS_PATH, emu + "\\runemu.exe");
    root.write("home/pelox.cmd", crlf({" 1 ", home, root / "tmp\\peloxtmp", "RUNEMU.EXE", emu,
                                       "game.rom", roms, "", " 1 ", "ROM", "nil"}));
    const ProgramRun ran = runProgram(VASKIT_PATH, {}, home);
    EXPECT_NE(ran.status, 0);
    EXPECT_NE(ran.output.find("Windows starts no program in a folder of more than 258"),
              std::string::npos)
        << ran.output;
    EXPECT_FALSE(exists(emu + "\\runemu.exe.record"));
}

} // namespace
} // namespace pelox::test
