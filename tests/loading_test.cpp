/*
 * Starts the front end in a temporary home folder with model and settings files, then checks what
 * the controls show and what is written back. Files are put in place before startIn(), which reads
 * them; a test that changes them starts again to have them read anew. A settings file holds a
 * heading, the emulator folder, the ROM folder and then the state of each option in model order.
 * Some tests go on to save, to show which file is written and that the others stay untouched.
 */
#include "platform/folders.h"
#include "support/front_end_fixture.h"

#include <filesystem>

using namespace pelox;
using controls::Controls;
using test::crlf;
using test::ModelOption;
using test::readFile;

namespace {

// The switch is empty because a list option takes its text from the chosen item. Its three choices
// set the valid range, 1 to 3 in a settings file.
const ModelOption SizeList{"Size", "", {{"1x", "-1"}, {"2x", "-2"}, {"3x", "-3"}}};

class Loading : public test::FrontEndTest {
protected:
    // Hand Held.mdl: a plain switch and a list option.
    void writeHandHeld() {
        // The switch takes one line in the settings file, its tick, and the list takes two, its
        // tick and its choice. A whole settings file for this model therefore ends in three option
        // lines.
        home.write("Hand Held.mdl",
                   test::modelText({"gb"}, "hh", 1, {{"Sound", "-s", {}}, SizeList}));
    }
    void writeSettings(const std::string& name, std::initializer_list<std::string_view> lines) {
        home.write(name, crlf(lines));
    }
};

} // namespace

TEST_F(Loading, AMissingSettingsFileIsWrittenWithDefaultsAndShown) {
    writeHandHeld();
    startIn(home.path());
    // Both folders default to the home folder, the ticks to 0 and the choice to 1. The file counts
    // choices from 1 and the control from 0, so this 1 is list index 0 below.
    EXPECT_EQ(readFile(home / "Hand Held.pxc"),
              crlf({"**** Hand Held.mdl config file ****", home.path(), home.path(), " 0 ", " 0 ",
                    " 1 "}));
    EXPECT_EQ(controls().Text1.text(), "Hand Held.mdl");
    EXPECT_EQ(controls().Text4.text(), home.path());
    EXPECT_EQ(state().EmuDir, home.path());
    EXPECT_EQ(controls().Dir1.path(), home.path());
    EXPECT_EQ(controls().File1.path(), home.path());
    EXPECT_EQ(shownOptions(), (std::vector<std::string>{"Sound", "Size [1x|2x|3x]"}));
    EXPECT_EQ(controls().Check1[0].value(), 0);
    EXPECT_EQ(controls().Check1[1].value(), 0);
    EXPECT_EQ(controls().List1[1].listIndex(), 0);
}

TEST_F(Loading, TheRomListShowsTheModelsExtensionsInAnyCase) {
    home.write("emu.mdl", test::modelText({"rom", "BIN"}, "emu", 1, {}));
    // The last name, rom, has no dot and so does not match *.ROM.
    for (const char* name : {"game.rom", "GAME.BIN", "readme.txt", "rom"})
        home.write(name, "");
    startIn(home.path());
    EXPECT_EQ(controls().File1.pattern(), "*.ROM;*.BIN");
    // The pattern is in capitals whatever the model wrote, but the files are matched in any case
    // and keep their own spelling.
    EXPECT_EQ(controls().File1.names(), (std::vector<std::string>{"GAME.BIN", "game.rom"}));
}

TEST_F(Loading, SavedStatesAndFoldersComeBack) {
    writeHandHeld();
    const std::string roms = home.makeFolder("roms/gb");
    home.makeFolder("roms/gb/sub");
    home.write("roms/gb/tetris.gb", "");
    writeSettings("Hand Held.pxc",
                  {"**** Hand Held.mdl config file ****", "/opt/hh", roms, " 1 ", " 0 ", " 3 "});
    startIn(home.path());
    EXPECT_EQ(controls().Text4.text(), "/opt/hh");
    EXPECT_EQ(controls().Dir1.path(), roms);
    // The one entry is the folder sub; the ROM file beside it belongs to the file list.
    EXPECT_EQ(controls().Dir1.listCount(), 1);
    EXPECT_EQ(controls().File1.path(), roms);
    EXPECT_EQ(controls().File1.names(), std::vector<std::string>{"tetris.gb"});
    // Compared as the beginning of the path, which holds for a drive letter as well as for a root
    // folder.
    EXPECT_TRUE(std::string(roms).starts_with(controls().Drive1.drive()));
    EXPECT_EQ(controls().Check1[0].value(), 1);
    EXPECT_EQ(controls().Check1[1].value(), 0);
    // The stored 3 is the third choice, at index 2.
    EXPECT_EQ(controls().List1[1].listIndex(), 2);
    EXPECT_TRUE(controls().List1[1].selected(2));
}

TEST_F(Loading, AStoredChoiceOutsideTheListLeavesNoChoice) {
    writeHandHeld();
    // The list has three choices, so 0 and 4 lie just outside it on either side.
    for (const char* choice : {" 0 ", " 4 ", "-1 ", " 99999 "}) {
        writeSettings("Hand Held.pxc", {"h", home.path(), home.path(), " 0 ", " 1 ", choice});
        startIn(home.path());
        EXPECT_EQ(controls().List1[1].listIndex(), -1) << choice;
        // A bad choice does not clear the tick: the option stays on, with nothing chosen.
        EXPECT_EQ(controls().Check1[1].value(), 1) << choice;
    }
}

// The options a settings file ends before are clear, their lists without a chosen item, and a
// save writes them so: choice 0.
TEST_F(Loading, ASettingsFileThatEndsEarlyLeavesTheRestUnsetAndSavesChoiceZero) {
    struct Case {
        const char* endsAfter;
        std::vector<std::string> options; // the option lines the file holds
        // The first line is 1 in each case because the test ticks that option before it saves.
        std::vector<std::string> saved;   // and those a save writes
        int tick;                         // of the list option
    };
    const std::vector<Case> cases = {
        {"its folders", {}, {" 1 ", " 0 ", " 0 "}, 0},
        {"the first option", {" 1 "}, {" 1 ", " 0 ", " 0 "}, 0},
        {"the tick of the list option", {" 1 ", " 1 "}, {" 1 ", " 1 ", " 0 "}, 1},
    };
    writeHandHeld();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endsAfter);
        std::string text = crlf({"h", home.path(), home.path()});
        for (const std::string& line : c.options)
            text += line + "\r\n";
        home.write("Hand Held.pxc", text);
        startIn(home.path());
        // Checked before the save, which fills in the lines the file lacked.
        EXPECT_EQ(controls().Check1[1].value(), c.tick);
        EXPECT_EQ(controls().List1[1].listIndex(), -1);
        // A change the file does not always hold, so the save has to take its states from the
        // controls.
        controls().Check1[0].setValue(1);
        frontEnd().saveSettings();
        // The heading is written anew from the model's name; the h that was read is not kept.
        EXPECT_EQ(readFile(home / "Hand Held.pxc"),
                  crlf({"**** Hand Held.mdl config file ****", home.path(), home.path(), c.saved[0],
                        c.saved[1], c.saved[2]}));
    }
}

TEST_F(Loading, ASettingsFileInCapitalsIsUsedUnderItsOwnName) {
    home.write("arcade.mdl", test::modelText({"zip"}, "mame", 2, {{"Sound", "-s", {}}}));
    writeSettings("ARCADE.PXC", {"h", "/opt/mame", home.path(), " 1 "});
    startIn(home.path());
    EXPECT_EQ(controls().Text4.text(), "/opt/mame");
    EXPECT_EQ(controls().Check1[0].value(), 1);
    frontEnd().saveSettings();
    // No arcade.pxc may appear beside the file in capitals, or the two would hold different
    // settings for one model.
    EXPECT_EQ(test::namesIn(home.path()),
              (std::vector<std::string>{"ARCADE.PXC", "arcade.mdl", "pelox.ini"}));
    EXPECT_EQ(readFile(home / "ARCADE.PXC"),
              crlf({"**** arcade.mdl config file ****", "/opt/mame", home.path(), " 1 "}));
}

TEST_F(Loading, AGoneRomFolderLeavesTheListsWhereTheyWere) {
    writeHandHeld();
    // The folder gone is named but never made.
    writeSettings("Hand Held.pxc", {"h", "/opt/hh", home / "gone", " 0 ", " 0 ", " 1 "});
    startIn(home.path());
    // The emulator folder is taken over all the same; only the lists stay behind.
    EXPECT_EQ(controls().Text4.text(), "/opt/hh");
    EXPECT_EQ(controls().Dir1.path(), home.path());
    EXPECT_EQ(controls().File1.path(), home.path());
}

#ifndef _WIN32 // a Windows folder holds no two names that differ in case alone
TEST_F(Loading, ModelsWhoseNamesDifferOnlyInCaseEachKeepTheirOwnSettings) {
    home.write("Rec.mdl", test::modelText({"rec"}, "rec", 1, {{"Sound", "-s", {}}}));
    home.write("REC.mdl", test::modelText({"rec"}, "rec", 1, {{"Sound", "-s", {}}}));
    writeSettings("Rec.pxc", {"h", "/opt/small", home.path(), " 0 "});
    writeSettings("REC.pxc", {"h", "/opt/capital", home.path(), " 1 "});
    // a pair with one settings file: the other model gets its own, not that one
    home.write("Same.mdl", test::modelText({"rec"}, "rec", 1, {{"Sound", "-s", {}}}));
    home.write("same.mdl", test::modelText({"rec"}, "rec", 1, {{"Sound", "-s", {}}}));
    writeSettings("same.pxc", {"h", "/opt/same", home.path(), " 1 "});
    // listed REC.mdl first, Rec.mdl second, then Same.mdl and same.mdl
    struct Case {
        // The place of the model in the list, counted from 1, as the home file stores it.
        const char* index;
        const char* model;
        std::string emuDir;
        int tick;
    };
    // Same.mdl comes first, while only same.pxc exists, so it must start with the defaults instead
    // of taking that file. Rec.mdl comes last because the checks after the loop go on from it.
    for (const Case& c :
         {Case{" 3 ", "Same.mdl", home.path(), 0}, Case{" 4 ", "same.mdl", "/opt/same", 1},
          Case{" 1 ", "REC.mdl", "/opt/capital", 1}, Case{" 2 ", "Rec.mdl", "/opt/small", 0}}) {
        SCOPED_TRACE(c.model);
        // The home file says which model a start shows, so it is rewritten before each one.
        home.write("pelox.ini", test::homeFileText(home.path(), c.index));
        startIn(home.path());
        ASSERT_EQ(controls().Text1.text(), c.model);
        EXPECT_EQ(controls().Text4.text(), c.emuDir);
        EXPECT_EQ(controls().Check1[0].value(), c.tick);
    }

    // each saves into its own file and leaves the other's alone
    controls().Text4.setText("/opt/new");
    frontEnd().saveSettings();
    EXPECT_EQ(readFile(home / "Rec.pxc"),
              crlf({"**** Rec.mdl config file ****", "/opt/new", home.path(), " 0 "}));
    // Still headed h: loading REC.mdl did not rewrite its file.
    EXPECT_EQ(readFile(home / "REC.pxc"), crlf({"h", "/opt/capital", home.path(), " 1 "}));
    // Goes from the second model, Rec.mdl, to the first, REC.mdl.
    frontEnd().previousEmulator();
    EXPECT_EQ(controls().Text4.text(), "/opt/capital");
    // Checked again because a change of model could have written one model's values into the
    // other's file.
    EXPECT_EQ(readFile(home / "Rec.pxc"),
              crlf({"**** Rec.mdl config file ****", "/opt/new", home.path(), " 0 "}));
    EXPECT_EQ(readFile(home / "same.pxc"), crlf({"h", "/opt/same", home.path(), " 1 "}));
    // This file was made when Same.mdl was first shown, under the model's exact spelling.
    EXPECT_TRUE(readFile(home / "Same.pxc").starts_with("**** Same.mdl config file ****"));
}
#endif
