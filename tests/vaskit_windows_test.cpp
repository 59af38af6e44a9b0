// The launcher on Windows, end to end: a pelox.cmd written by hand with drive-letter paths, and
// a recording emulator that says what it was given.

#include "platform/names.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pelox::test {
namespace {

using Args = std::vector<std::string>;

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

    // Writes pelox.cmd and runs the launcher in the home folder; the emulator's record.
    Record run(int mode, const std::string& romName, const std::string& options = "") {
        const std::string record = emu + "\\runemu.exe.record";
        std::filesystem::remove(record);
        root.write("home\\pelox.cmd",
                   crlf({" " + std::to_string(mode) + " ", home, tmp, "RUNEMU.EXE", emu, romName,
                         roms, options, " 1 ", "ROM", "nil"}));
        const ProgramRun ran = runProgram(VASKIT_PATH, {}, home);
        EXPECT_EQ(ran.status, 0) << ran.output;
        EXPECT_TRUE(exists(record)) << ran.output;
        return exists(record) ? readRecord(record) : Record{};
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
    root.write("home\\pelox.cmd", crlf({" 1 ", home, tmp, "RUNEMU.EXE", emu, "Great Adventure.rom",
                                        roms, "", " 1 ", "ROM", "nil"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        const ProgramRun ran = runProgram(
            VASKIT_PATH, {}, home, {{"RECORD_ARGS_EXIT", c.exit}, {"RECORD_ARGS_SAY", c.say}});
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

} // namespace
} // namespace pelox::test
