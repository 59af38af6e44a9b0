// The model files in examples/: each reads in full, as the front end would read it, and says
// what the emulator it describes takes.

#include "launchfile/command_file.h"
#include "launchfile/short_name.h"
#include "support/temp_folder.h"
#include "textfiles/emulator_model.h"
#include "textfiles/model_check.h"
#include "textfiles/model_file.h"
#include "textfiles/settings_file.h"
#include "vaskit/run_plan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace pelox::textfiles;
using pelox::test::readFile;
using pelox::test::TempFolder;

namespace {

// absolute: on Windows a path from "/" has no drive
const std::filesystem::path ExamplesFolder = std::filesystem::absolute(PELOX_EXAMPLES_DIR);

struct Example {
    const char* file;
    const char* pattern;
    const char* command;
    int mode;
    int options;
    const char* lastCaption;             // a field too many or too few in the options shifts it
    int listOption;                      // one list option to look at
    int choices;                         // how many choices it has
    const char* firstChoice;             // the command text of its first choice
    std::vector<int> placeholderOptions; // the options whose switch names the ROM itself
    const char* package;                 // the Debian package its line names
};

// clang-format off
const Example Examples[] = {
    {"DOSBox.mdl", "*.EXE;*.COM;*.BAT", "DOSBOX", 1,
     7, "Exit when done", 4, 8, "-scaler normal2x", {2}, "dosbox"},
    {"MAME.mdl", "*.ZIP;*.7Z", "MAME", 2,
     9, "Cheats", 2, 2, "-nowindow", {}, "mame"},
    {"Mednafen.mdl", "*.NES;*.GB;*.GBC;*.GBA;*.LNX;*.SMS;*.GG;*.MD;*.SMD;*.PCE;*.SGX;*.NGP;*.NGC;"
                     "*.VB;*.WS;*.WSC;*.SFC;*.SMC;*.CUE;*.ZIP", "MEDNAFEN", 0,
     7, "System", 7, 14, "-force_module nes", {}, "mednafen"},
    {"FCEUX.mdl", "*.NES;*.FDS;*.UNF;*.NSF;*.ZIP", "FCEUX", 0,
     8, "PPU core", 4, 4, "--xscale 1 --yscale 1", {}, "fceux"},
    {"mGBA.mdl", "*.GBA;*.AGB;*.MB;*.ELF;*.GB;*.GBC;*.SGB;*.ZIP;*.7Z", "MGBA", 0,
     8, "Frame skip", 2, 5, "-1", {}, "mgba-sdl"},
    {"Stella.mdl", "*.A26;*.BIN;*.ROM;*.ZIP", "STELLA", 0,
     8, "Vertical sync", 5, 5, "-tv.filter 0", {}, "stella"},
    {"Nestopia.mdl", "*.NES;*.FDS;*.UNF;*.NSF;*.ZIP;*.7Z", "NESTOPIA", 0,
     7, "Sprite limit", 3, 6, "-l 0", {}, "nestopia"},
    {"Hatari.mdl", "*.ST;*.MSA;*.DIM;*.STX;*.ZIP;*.GZ;*.PRG;*.TOS;*.TTP", "HATARI", 0,
     13, "Quit without asking", 3, 6, "--machine st", {}, "hatari"},
    {"FS-UAE.mdl", "*.ADF;*.DMS", "FS-UAE", 0,
     12, "Keyboard joystick", 1, 7, "--amiga_model=A500", {}, "fs-uae"},
    {"DeSmuME.mdl", "*.NDS", "DESMUME", 0,
     9, "No joystick", 4, 6, "--fwlang=1", {}, "desmume"},
    {"Mupen64Plus.mdl", "*.Z64;*.N64;*.V64", "MUPEN64PLUS", 0,
     7, "No speed limit", 2, 5, "--resolution 640x480", {}, "mupen64plus-ui-console"},
    {"Dolphin.mdl", "*.ISO;*.GCM;*.GCZ;*.RVZ;*.WIA;*.TGC;*.WAD;*.DOL;*.ELF", "DOLPHIN-EMU", 0,
     10, "Confirm on stop", 4, 4, "-C GFX.Settings.InternalResolution=1", {}, "dolphin-emu"},
    {"openMSX.mdl", "*.ROM;*.MX1;*.MX2;*.RI;*.DSK;*.DI1;*.DI2;*.DMK;*.XSA;*.CAS;*.WAV;*.ZIP;*.GZ",
     "OPENMSX", 0, 6, "Speed", 1, 9, "-machine C-BIOS_MSX2+", {}, "openmsx"},
    {"Gngb.mdl", "*.GB;*.GBC;*.SGB;*.ZIP;*.GZ", "GNGB", 0,
     9, "Show the frame rate", 4, 5, "--filter=0", {}, "gngb"},
    {"Fuse.mdl", "*.Z80;*.SNA;*.SZX;*.TAP;*.TZX;*.PZX;*.RZX;*.DSK;*.TRD;*.SCL;*.ZIP", "FUSE", 0,
     8, "Keyboard", 3, 12, "--machine 48", {}, "fuse-emulator-sdl"},
    {"QEMU.mdl", "*.IMG;*.IMA;*.FLP;*.VFD;*.HDD;*.VHD;*.ISO", "QEMU-SYSTEM-I386", 0,
     11, "Clock in local time", 1, 3, "-fda %ROM% -boot a", {1}, "qemu-system-x86"},
    {"RetroArch.mdl", "*.NES;*.FDS;*.UNF;*.SFC;*.SMC;*.GB;*.GBC;*.GBA;*.NDS;*.PCE;*.PBP;*.VB;*.WS;"
                      "*.WSC;*.CUE;*.CCD;*.CHD;*.M3U;*.ZIP", "RETROARCH", 0,
     5, "Verbose log", 1, 11, "-L nestopia", {}, "retroarch"},
    {"ScummVM.mdl", "*.niljun", "SCUMMVM", 3,
     11, "Music", 3, 10, "--scaler=normal", {1}, "scummvm"},
};
// clang-format on

void PrintTo(const Example& example, std::ostream* out) {
    *out << example.file;
}

std::string pathOf(const Example& example) {
    return (ExamplesFolder / example.file).string();
}

// Every text the launcher may add to the command line: plain switches and choice command texts.
std::vector<std::string> commandTexts(const EmulatorModel& model, int option) {
    const auto i = static_cast<std::size_t>(option);
    if (!model.isList(option))
        return {model.OptionSwitch[i]};
    std::vector<std::string> texts;
    for (int j = 1; j <= model.ListItemCount[i]; ++j)
        texts.push_back(model.ListItemSwitch[static_cast<std::size_t>(j)][i]);
    return texts;
}

bool namesTheRom(const std::string& text) {
    return text.find("%ROM%") != std::string::npos || text.find("%ROMNAME%") != std::string::npos ||
           text.find("%ROMDIR%") != std::string::npos;
}

// Where a line ends with a CR or an LF alone; npos when every line ends with CR LF.
std::size_t bareLineEnd(const std::string& content) {
    for (std::size_t at = 0; at < content.size(); ++at) {
        const bool bareLf = content[at] == '\n' && (at == 0 || content[at - 1] != '\r');
        const bool bareCr =
            content[at] == '\r' && (at + 1 == content.size() || content[at + 1] != '\n');
        if (bareLf || bareCr)
            return at;
    }
    return std::string::npos;
}

void expectCrLfLines(const std::string& path) {
    const std::string content = readFile(path);
    ASSERT_FALSE(content.empty()) << path;
    EXPECT_TRUE(content.ends_with("\r\n")) << path;
    EXPECT_EQ(bareLineEnd(content), std::string::npos) << path;
}

class ExampleModel : public testing::TestWithParam<Example> {};

TEST_P(ExampleModel, ReadsInFullWithItsPatternCommandAndOptions) {
    const Example& example = GetParam();
    auto model = std::make_unique<EmulatorModel>();
    const ModelReadResult result = readModelFile(pathOf(example), *model);

    EXPECT_TRUE(result.readInFull);
    EXPECT_TRUE(result.faults.empty()) << testing::PrintToString(result.faultLines());
    EXPECT_TRUE(result.warnings.empty()) << testing::PrintToString(result.warningLines());
    EXPECT_EQ(result.debianPackage, example.package);
    EXPECT_EQ(result.romPattern, example.pattern);
    EXPECT_EQ(model->EmuCommand, example.command);
    EXPECT_EQ(model->CommandMode, Number(example.mode));
    ASSERT_EQ(model->OptionCount, Number(example.options));
    EXPECT_EQ(model->OptionCaption[static_cast<std::size_t>(example.options)], example.lastCaption);

    const auto list = static_cast<std::size_t>(example.listOption);
    ASSERT_TRUE(model->isList(example.listOption));
    EXPECT_EQ(model->ListItemCount[list], example.choices);
    EXPECT_EQ(model->ListItemSwitch[1][list], example.firstChoice);
}

// The launcher adds the ROM only when no argument names it, so a placeholder in the wrong option
// would make every other run lose its ROM; and an odd double quote groups the rest of the line.
TEST_P(ExampleModel, EveryCommandTextIsCompleteAndOnlyTheChosenOnesNameTheRom) {
    const Example& example = GetParam();
    auto model = std::make_unique<EmulatorModel>();
    readModelFile(pathOf(example), *model);

    std::vector<int> naming;
    for (int i = 1; i <= model->optionCount(); ++i) {
        EXPECT_FALSE(model->OptionCaption[static_cast<std::size_t>(i)].empty()) << "option " << i;
        bool names = false;
        for (const std::string& text : commandTexts(*model, i)) {
            EXPECT_FALSE(text.empty()) << "option " << i;
            EXPECT_EQ(std::count(text.begin(), text.end(), '"') % 2, 0) << text;
            names = names || namesTheRom(text);
        }
        if (names)
            naming.push_back(i);
    }
    EXPECT_EQ(naming, example.placeholderOptions);
}

// The package the launcher names when the program is missing is the one the README's table says.
TEST_P(ExampleModel, NamesThePackageTheReadmeNames) {
    const Example& example = GetParam();
    std::istringstream readme(readFile((ExamplesFolder / "README.md").string()));
    std::string row;
    for (std::string line; std::getline(readme, line);)
        if (line.starts_with("| `" + std::string(example.file) + "` |"))
            row = line;
    EXPECT_NE(row.find("(`" + std::string(example.package) + "`"), std::string::npos) << row;
}

// The launch takes a ROM's extension from the last three characters of its name: an extension
// that rule cannot give back would list the files but never let GO start one.
TEST_P(ExampleModel, GoAcceptsEveryExtension) {
    const Example& example = GetParam();
    auto model = std::make_unique<EmulatorModel>();
    readModelFile(pathOf(example), *model);
    ASSERT_GT(model->extCount(), 0);
    for (int i = 1; i <= model->extCount(); ++i) {
        const std::string& extension = model->Extension[static_cast<std::size_t>(i)];
        EXPECT_EQ(pelox::launchfile::romExtension("Some Game." + extension), extension);
    }
}

// A comma splits a line into two fields and shifts every later field of its section; the
// examples use none at all, not even in comments, so none can slip into a caption or switch.
TEST_P(ExampleModel, HoldsNoComma) {
    const std::string content = readFile(pathOf(GetParam()));
    const std::size_t comma = content.find(',');
    const auto line = comma == std::string::npos
                          ? 0
                          : std::count(content.begin(), content.begin() + comma, '\n') + 1;
    EXPECT_EQ(comma, std::string::npos) << "a comma in line " << line;
}

// The files keep CR LF line ends byte for byte (the field reader would also take LF alone, so
// only the bytes show a checkout that converted them).
TEST_P(ExampleModel, EveryLineEndsWithCrLf) {
    expectCrLfLines(pathOf(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleModel, testing::ValuesIn(Examples),
                         [](const testing::TestParamInfo<Example>& example) {
                             std::string name =
                                 std::filesystem::path(example.param.file).stem().string();
                             std::erase_if(name, [](char c) { return !std::isalnum(c); });
                             return name;
                         });

// The model files in examples/, whatever the table lists.
std::vector<std::filesystem::path> modelsInTheFolder() {
    std::vector<std::filesystem::path> models;
    for (const auto& entry : std::filesystem::directory_iterator(ExamplesFolder)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (entry.is_regular_file() && extension == ModelExtension)
            models.push_back(entry.path());
    }
    return models;
}

// A model file added to examples/ without a line in the table above would go unchecked.
TEST(ExampleFolder, HoldsExactlyTheModelFilesOfTheTable) {
    std::set<std::string> found;
    for (const std::filesystem::path& model : modelsInTheFolder())
        found.insert(model.filename().string());
    std::set<std::string> listed;
    for (const Example& example : Examples)
        listed.insert(example.file);
    EXPECT_EQ(found, listed);
}

// ---- The settings files a new home is seeded with --------------------------------------------

// Each template ticks the one option its emulator needs (its folder lines are filled in by the
// seed), and must stay what Pelox itself would write for its model, or every later line is misread.
struct SeedTemplate {
    const char* model;
    int ticked;
    const char* romDir;
};

const SeedTemplate SeedTemplates[] = {
    {"DOSBox.mdl", 2, "@ROMDIR@"},            // Run the program, on the demo
    {"QEMU.mdl", 1, "@ROMDIR@"},              // Drive, on floppy A:
    {"RetroArch.mdl", 1, "@ROMDIR@"},         // Core, on Nestopia
    {"ScummVM.mdl", 1, "/usr/share/scummvm"}, // Start the game, in Debian's games
};

std::string templateOf(const std::string& model) {
    return model.substr(0, model.size() - 4) + ".pxc.in";
}

TEST(SeedSettings, EachTemplateTicksWhatItsEmulatorNeedsAsPeloxWouldWriteIt) {
    TempFolder folder;
    for (const SeedTemplate& seed : SeedTemplates) {
        SCOPED_TRACE(seed.model);
        auto model = std::make_unique<EmulatorModel>();
        ASSERT_TRUE(readModelFile((ExamplesFolder / seed.model).string(), *model).readInFull);
        EmulatorSettings settings = defaultSettings("@EMUDIR@");
        settings.RomDir = seed.romDir;
        settings.OptionTick[static_cast<std::size_t>(seed.ticked)] = 1;
        writeSettingsFile(folder / "seeded.pxc", seed.model, settings, *model);

        EXPECT_EQ(readFile((ExamplesFolder / templateOf(seed.model)).string()),
                  readFile(folder / "seeded.pxc"));
    }
}

// A template added to examples/ without a line above would go unchecked.
TEST(SeedSettings, TheTableHoldsEveryTemplate) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(ExamplesFolder)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".pxc.in"))
            found.insert(name);
    }
    std::set<std::string> listed;
    for (const SeedTemplate& seed : SeedTemplates)
        listed.insert(templateOf(seed.model));
    EXPECT_EQ(found, listed);
}

// What pelox --check says of every model in the folder, whether the table lists it or not.
TEST(ExampleFolder, EveryModelChecksClean) {
    std::vector<std::string> models;
    for (const std::filesystem::path& model : modelsInTheFolder())
        models.push_back(model.string());
    ASSERT_FALSE(models.empty());
    std::ostringstream said;
    std::ostringstream errors;
    EXPECT_EQ(checkModelFiles(models, said, errors), CheckStatus::Clean);
    EXPECT_EQ(said.str(), std::to_string(models.size()) + " models checked: no faults\n");
    EXPECT_EQ(errors.str(), "");
}

// ---- DOSBox on the demo program, through the launcher's rules --------------------------------

class DosBoxExample : public testing::Test {
protected:
    static constexpr int SoundOff = 1;
    static constexpr int RunTheProgram = 2;
    static constexpr int FullScreen = 3;

    void SetUp() override {
        ASSERT_TRUE(readModelFile((ExamplesFolder / "DOSBox.mdl").string(), *model_).readInFull);
        // A stand-in program, so the plan needs no DOSBox installed; Windows finds it by PATHEXT.
#ifdef _WIN32
        const std::string program = emulators_.write("DOSBox.exe", "");
#else
        const std::string program = emulators_.write("dosbox", "#!/bin/sh\n");
#endif
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }

    // What GO hands the launcher for the ROM romName with the given options ticked.
    pelox::vaskit::RunPlan plan(const std::string& romName, const std::vector<int>& ticked) {
        pelox::launchfile::CommandFile file;
        file.commandMode = model_->CommandMode;
        file.homeFolder = emulators_.path();
        file.emuCommand = model_->EmuCommand;
        file.emuFolder = emulators_.path();
        file.romName = romName;
        file.romFolder = roms_;
        for (int option : ticked)
            file.optionText += " " + model_->OptionSwitch[static_cast<std::size_t>(option)];
        for (int i = 1; i <= model_->extCount(); ++i)
            file.extensions.push_back(model_->Extension[static_cast<std::size_t>(i)]);
        const pelox::platform::PrivateFolder tmp(emulators_.makeFolder("tmp"));
        return pelox::vaskit::planRun(file, emulators_.path(), &tmp);
    }

    std::unique_ptr<EmulatorModel> model_ = std::make_unique<EmulatorModel>();
    TempFolder emulators_;
    std::string roms_ = (ExamplesFolder / "demo").string();
};

TEST_F(DosBoxExample, HoldsABatchFileWithDosLineEndsAndTheProgramItCalls) {
    expectCrLfLines(roms_ + "/HELLO.BAT");
    EXPECT_TRUE(readFile(roms_ + "/HELLO.BAT").ends_with("\r\nWAIT\r\n"));
    EXPECT_TRUE(pelox::test::exists(roms_ + "/WAIT.COM"));
}

// With no option ticked DOSBox gets the file name in the ROM folder, mounts it and runs it.
TEST_F(DosBoxExample, PlainGoNamesTheProgramAndStartsInTheRomFolder) {
    const auto run = plan("HELLO.BAT", {});
    EXPECT_EQ(run.arguments, std::vector<std::string>{"HELLO.BAT"});
    EXPECT_EQ(std::filesystem::path(run.workingFolder), std::filesystem::path(roms_));
}

// Run the program mounts the ROM folder as C: (one argument, blanks and all) and a folder holding
// only the chosen program as D:, runs it from there and closes DOSBox; the ROM is not added
// again. Sound off's command comes before the exit, so it still runs.
TEST_F(DosBoxExample, RunTheProgramMountsRunsAndExits) {
    const std::string folder = emulators_.makeFolder("my roms");
    const std::string program = emulators_.write("my roms/Hello World.bat", "@echo hello\r\n");
    emulators_.write("my roms/Hello Wide.bat", "");
    roms_ = folder;

    // "Hello Wide.bat" comes first in name order
    const auto run = plan("HelloW~2.bat", {SoundOff, RunTheProgram, FullScreen});
    ASSERT_EQ(run.arguments.size(), 13u);
    const std::string mountD = run.arguments[5];
    ASSERT_TRUE(mountD.starts_with("mount d \"" + emulators_ / "tmp/pelox-run-")) << mountD;
    const std::string runFolder = mountD.substr(9, mountD.size() - 10);
    EXPECT_EQ(run.arguments, (std::vector<std::string>{"-c", "mixer master 0 /noshow", "-c",
                                                       "mount c \"" + folder + "\"", "-c", mountD,
                                                       "-c", "c:", "-c", "call d:\\RUN.BAT", "-c",
                                                       "exit", "-fullscreen"}));
    EXPECT_EQ(std::filesystem::path(run.workingFolder), std::filesystem::path(folder));
    // the folder holds the chosen program alone
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(runFolder))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"RUN.BAT"});
#ifdef _WIN32 // a copy stands in for the link there
    EXPECT_EQ(readFile(runFolder + "\\RUN.BAT"), readFile(program));
#else
    EXPECT_EQ(std::filesystem::read_symlink(runFolder + "/RUN.BAT"), program);
#endif
}

} // namespace
