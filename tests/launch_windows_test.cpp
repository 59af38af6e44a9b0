// GO on Windows with every name beyond ASCII, through the real launcher to the program it runs:
// a home, a ROM folder, a ROM file, an emulator folder and a temporary folder named in Latin
// letters with accents, in CJK and outside the Basic Multilingual Plane.

#include "launch/launch.h"
#include "platform/folders.h"
#include "support/launch_fixture.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace pelox::test {
namespace {

using Outcome = launch::LaunchResult::Outcome;

struct Names {
    std::string script; // the test's name
    std::string home, roms, emu, temp, rom;
};

class LaunchBeyondAscii : public LaunchTest, public testing::WithParamInterface<Names> {
protected:
    LaunchBeyondAscii()
        : LaunchTest(GetParam().home, GetParam().roms, GetParam().emu, GetParam().temp) {}
};

// Mode 0 hands the emulator the ROM's full path in the emulator folder, mode 1 its own name in
// the ROM folder: either way the name reaches it whole, and so does the temporary folder.
TEST_P(LaunchBeyondAscii, GoRunsTheEmulatorOnTheRomByItsWholeName) {
    const std::string rom = GetParam().rom;
    root.write(GetParam().roms + "/" + rom, "");
    copyProgram(VASKIT_PATH, platform::joinPath(home, "vaskit.exe"));
    const std::string emulator = platform::joinPath(emu, "Runemu.exe");
    copyProgram(RECORD_ARGS_PATH, emulator);
    const std::string record = emulator + ".record";
    const struct {
        int mode;
        std::vector<std::string> arguments;
        std::string workingFolder;
    } cases[] = {{0, {platform::joinPath(roms, rom)}, emu}, {1, {rom}, roms}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::filesystem::remove(pathOf(record));
        useModel({"ROM"}, c.mode);
        chooseFile(rom);
        const launch::LaunchResult result = launch();
        ASSERT_EQ(result.outcome, Outcome::Started) << result.message;
        ASSERT_TRUE(waitForFile(record, 30));
        const Record ran = readRecord(record);
        EXPECT_EQ(ran.arguments, c.arguments);
        EXPECT_EQ(ran.workingFolder, c.workingFolder);
        EXPECT_EQ(ran.peloxTmp, "PELOX_TMP=" + tmp);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, LaunchBeyondAscii,
                         testing::Values(Names{"Latin", "Home José", "Jeux\\Café", "Émulateurs",
                                               "Temp Zoë\\peloxtmp", "Pokémon Ünïcode.rom"},
                                         Names{"Cjk", "ホーム", "日本\\ゲーム", "エミュレータ",
                                               "一時\\peloxtmp", "ポケモン 金.rom"},
                                         Names{"BeyondTheBmp", "Home 🎮", "Roms 𝄞", "Emu 😀",
                                               "Temp 🗂\\peloxtmp", "Game 🎲 Ⅱ.rom"}),
                         [](const testing::TestParamInfo<Names>& names) {
                             return names.param.script;
                         });

// A name with U+FFFD may stand for a part of an NTFS name that no UTF-8 can carry: GO launches
// nothing on it and says why.
TEST_F(LaunchTest, GoRefusesARomWhoseNameMayHaveLostACharacter) {
    root.write("roms/half \xEF\xBF\xBD.rom", "");
    useModel({"ROM"}, 1);
    chooseFile("half \xEF\xBF\xBD.rom");
    placeLauncher();
    const launch::LaunchResult result = launch();
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.message, "cannot launch: the ROM " +
                                  platform::joinPath(roms, "half \xEF\xBF\xBD.rom") +
                                  " has a character in its name that no UTF-8 can carry (shown as "
                                  "\xEF\xBF\xBD); rename it to launch it");
    EXPECT_FALSE(exists(commandFile()));
}

} // namespace
} // namespace pelox::test
