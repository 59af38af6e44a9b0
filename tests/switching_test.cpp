#include "support/front_end_fixture.h"
#ifndef _WIN32
#include "support/write_counter.h"
#endif

#include <filesystem>

using namespace pelox;
using test::crlf;
using test::readFile;

namespace {

class Switching : public test::FrontEndTest {
protected:
    // current counts from 1. The models have one, two and three options, so the options shown tell
    // which model is loaded.
    void startWithThree(int current) {
        home.write("a.mdl", test::modelText({"a"}, "a", 1, test::plainOptions(1)));
        home.write("b.mdl", test::modelText({"b"}, "b", 1, test::plainOptions(2)));
        home.write("c.mdl", test::modelText({"c"}, "c", 1, test::plainOptions(3)));
        home.write("pelox.ini",
                   test::homeFileText(home.path(), " " + std::to_string(current) + " "));
        startIn(home.path());
    }
};

} // namespace

// Model files copied in or taken away while Pelox runs are in the list at the next step, and the
// current emulator stays the one it was.
TEST_F(Switching, StepsFollowModelFilesAddedAndRemoved) {
    home.write("b.mdl", test::modelText({"b"}, "b", 1, test::plainOptions(2)));
    home.write("d.mdl", test::modelText({"d"}, "d", 1, test::plainOptions(1)));
    // The list is b, d, so place 1 is b.
    home.write("pelox.ini", test::homeFileText(home.path(), " 1 "));
    startIn(home.path());
    ASSERT_EQ(controls().Text1.text(), "b.mdl");

    home.write("a.mdl", test::modelText({"a"}, "a", 1, test::plainOptions(1)));
    // The capital C sorts between b and d, giving a, b, C, d and place 3; plain byte order would
    // put it first.
    home.write("C.mdl", test::modelText({"c"}, "c", 1, test::plainOptions(3)));
    frontEnd().nextEmulator(); // b is second now: the next is C, not b again
    EXPECT_EQ(controls().Text1.text(), "C.mdl");
    EXPECT_EQ(state().EmuCount, 4);
    EXPECT_EQ(state().EmuIndex, textfiles::Number(3));
    EXPECT_EQ(shownOptions(), (std::vector<std::string>{"Option 1", "Option 2", "Option 3"}));

    // the current one goes: steps go on from its place
    std::filesystem::remove(home / "C.mdl");
    // The list is now a, b, d, and C's old place 3 belongs to d, so the step must not skip past
    // it.
    frontEnd().nextEmulator();
    EXPECT_EQ(controls().Text1.text(), "d.mdl");
    home.write("C.mdl", test::modelText({"c"}, "c", 1, test::plainOptions(3)));
    // With C back, d is fourth and the one before it is C again.
    frontEnd().previousEmulator();
    EXPECT_EQ(controls().Text1.text(), "C.mdl");
    std::filesystem::remove(home / "C.mdl");
    // C was third in a, b, C, d; stepping back from its empty place gives b, the second.
    frontEnd().previousEmulator();
    EXPECT_EQ(controls().Text1.text(), "b.mdl");
    EXPECT_EQ(state().EmuIndex, textfiles::Number(2));
    // one that is not current and goes is no longer stepped onto
    std::filesystem::remove(home / "a.mdl");
    // With a gone the list is b, d. The current b is now first, so the step stays on it and its
    // index drops from 2 to 1.
    frontEnd().previousEmulator();
    EXPECT_EQ(controls().Text1.text(), "b.mdl");
    EXPECT_EQ(state().EmuIndex, textfiles::Number(1));
}

TEST_F(Switching, NextSavesTheOldEmulatorAndLoadsTheNew) {
    startWithThree(2);
    // Check1 counts from 0, so this ticks b's second option, the " 1 " expected in b.pxc below.
    controls().Check1[1].setValue(1);
    // After the heading come the text for Text4, the ROM folder and one line for each of c's three
    // options.
    home.write("c.pxc", crlf({"h", "/opt/c", home.path(), " 0 ", " 1 ", " 0 "}));
    frontEnd().nextEmulator();
    EXPECT_EQ(readFile(home / "b.pxc"),
              crlf({"**** b.mdl config file ****", home.path(), home.path(), " 0 ", " 1 "}));
    // The index saved is that of the emulator being left, 2, although the state has already moved
    // on to 3.
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 2 "));
    EXPECT_EQ(state().EmuIndex, textfiles::Number(3));
    EXPECT_EQ(controls().Text1.text(), "c.mdl");
    EXPECT_EQ(controls().Text4.text(), "/opt/c");
    EXPECT_EQ(shownOptions(), (std::vector<std::string>{"Option 1", "Option 2", "Option 3"}));
    EXPECT_EQ(controls().Check1[1].value(), 1);
    EXPECT_EQ(controls().File1.pattern(), "*.C");

    frontEnd().previousEmulator();
    frontEnd().previousEmulator();
    EXPECT_EQ(controls().Text1.text(), "a.mdl");
    // Going from three options down to one shows that no option of an earlier model stays visible.
    EXPECT_EQ(shownOptions(), std::vector<std::string>{"Option 1"});
}

TEST_F(Switching, AtTheEndsAStepOnlySaves) {
    struct Case {
        int start;
        bool next;
    };
    // Next from the last of three and previous from the first: neither has anywhere to go.
    for (const Case& c : {Case{3, true}, Case{1, false}}) {
        startWithThree(c.start);
        const std::string shown = controls().Text1.text();
#ifndef _WIN32 // the writes are counted from inotify
        // Made after start-up, so the counts below hold the step's own writes and nothing from
        // startWithThree.
        test::WriteCounter counter(home.path());
#endif
        c.next ? frontEnd().nextEmulator() : frontEnd().previousEmulator();
        EXPECT_EQ(state().EmuIndex, textfiles::Number(c.start));
        EXPECT_EQ(controls().Text1.text(), shown);
#ifndef _WIN32
        EXPECT_EQ(counter.writes("pelox.ini"), 1);
        // "c.mdl" gives "c.pxc". Exactly one write means that a step which cannot move still
        // saves, and does not save twice.
        EXPECT_EQ(counter.writes(shown.substr(0, 1) + ".pxc"), 1);
#endif
    }
}

// A choice from the Emulator menu switches as a step does, over any distance; the chosen model
// is found by its name in the list as the home folder holds it at the choice.
TEST_F(Switching, ChoosingAnEmulatorSavesTheOldAndLoadsTheChosen) {
    startWithThree(1);
    controls().Check1[0].setValue(1);
    home.write("c.pxc", crlf({"h", "/opt/c", home.path(), " 1 ", " 0 ", " 1 "}));
    frontEnd().chooseEmulator(3);
    EXPECT_EQ(readFile(home / "a.pxc"),
              crlf({"**** a.mdl config file ****", home.path(), home.path(), " 1 "}));
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 1 "));
    EXPECT_EQ(state().EmuIndex, textfiles::Number(3));
    EXPECT_EQ(controls().Text1.text(), "c.mdl");
    EXPECT_EQ(controls().Text4.text(), "/opt/c");
    EXPECT_EQ(shownOptions(), (std::vector<std::string>{"Option 1", "Option 2", "Option 3"}));
    EXPECT_EQ(controls().Check1[2].value(), 1);
    frontEnd().saveSettings();
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 3 "));

    // the current one: saved, nothing else
#ifndef _WIN32 // the writes are counted from inotify
    {
        test::WriteCounter counter(home.path());
        frontEnd().chooseEmulator(3);
        EXPECT_EQ(counter.writes("pelox.ini"), 1);
        EXPECT_EQ(counter.writes("c.pxc"), 1);
    }
#endif
    EXPECT_EQ(controls().Text1.text(), "c.mdl");

    // b.mdl was second when the menu showed it; 0.mdl copied in since comes before it
    home.write("0.mdl", test::modelText({"z"}, "z", 1, test::plainOptions(1)));
    frontEnd().chooseEmulator(2);
    EXPECT_EQ(controls().Text1.text(), "b.mdl");
    EXPECT_EQ(state().EmuIndex, textfiles::Number(3));
    EXPECT_EQ(state().EmuCount, 4);

    // one taken away since is said, and the current one stays
    std::filesystem::remove(home / "c.mdl");
    frontEnd().chooseEmulator(4);
    EXPECT_EQ(controls().Text1.text(), "b.mdl");
    ASSERT_EQ(host.told.size(), 1u);
    EXPECT_EQ(host.told[0], "the model file c.mdl is no longer in the home folder");

    frontEnd().chooseEmulator(0); // no such place: nothing happens
    frontEnd().chooseEmulator(9);
    EXPECT_EQ(controls().Text1.text(), "b.mdl");
    EXPECT_EQ(host.told.size(), 1u);
}

// An empty list has no place 1, so the index must stay at 0 and the step must not throw.
TEST_F(Switching, WithoutModelsNextStaysAtZero) {
    startIn(home.path());
    frontEnd().nextEmulator();
    EXPECT_EQ(state().EmuIndex, textfiles::Number(0));
    EXPECT_EQ(controls().Text1.text(), "");
}

TEST_F(Switching, AFailingStepIsSaidAndTheNextSwitchWorks) {
    struct Case {
        const char* fault;
        std::function<void(test::TempFolder&)> make; // applied after start-up, to emulator b
    };
    const std::vector<Case> cases = {
        {"the command before any extension",
         [](auto& h) {
             h.write("b.mdl", crlf({"-emulator command", "b", "1", "-extentions", "1", "b"}));
         }},
        {"a count past the end of the file",
         [](auto& h) {
             h.write("b.mdl", crlf({"-extentions", "9", "b"}));
         }},
        {"a stored choice outside the list",
         [](auto& h) {
             h.write("b.mdl", test::modelText({"b"}, "b", 1, {{"L", "", {{"x", "-x"}}}}));
             h.write("b.pxc", crlf({"h", h.path(), h.path(), " 1 ", " 7 "}));
         }},
        {"a ROM folder that no longer exists",
         [](auto& h) {
             h.write("b.pxc", crlf({"h", h.path(), h / "gone", " 0 ", " 0 "}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::filesystem::remove(home / "b.pxc");
        startWithThree(1);
        c.make(home);
        testing::internal::CaptureStderr();
        frontEnd().nextEmulator();
        settle(); // a folder not there is known when its reading answers
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("pelox: "), std::string::npos);
        EXPECT_EQ(said.find('\n'), said.rfind('\n')) << "one line: " << said;
        EXPECT_EQ(controls().Text1.text(), "b.mdl");

        frontEnd().nextEmulator();
        EXPECT_EQ(controls().Text1.text(), "c.mdl");
        EXPECT_EQ(shownOptions(), (std::vector<std::string>{"Option 1", "Option 2", "Option 3"}));
        EXPECT_EQ(controls().File1.pattern(), "*.C");
        home.write("b.mdl", test::modelText({"b"}, "b", 1, test::plainOptions(2)));
    }
}

TEST_F(Switching, AMissingRomFolderIsKeptUntilTheUserOpensAnother) {
    startWithThree(1);
    // This folder is never created, as with a drive that is not plugged in.
    const std::string gone = home / "usb/roms";
    home.write("b.pxc", crlf({"h", home.path(), gone, " 0 ", " 0 "}));
    testing::internal::CaptureStderr();
    frontEnd().nextEmulator(); // b: its folder is not there
    // Leaving b saves its settings; the file must still name the missing folder, not whichever one
    // the folder list fell back on.
    frontEnd().previousEmulator();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(home / "b.pxc"),
              crlf({"**** b.mdl config file ****", home.path(), gone, " 0 ", " 0 "}));

    testing::internal::CaptureStderr();
    frontEnd().nextEmulator();
    testing::internal::GetCapturedStderr();
    const std::string other = home.makeFolder("other");
    // Opening another folder is the user's own choice, and that does replace the stored one.
    controls().Dir1.setPath(other);
    frontEnd().saveSettings();
    EXPECT_EQ(readFile(home / "b.pxc"),
              crlf({"**** b.mdl config file ****", home.path(), other, " 0 ", " 0 "}));
}

TEST_F(Switching, AStoredTickNoCheckBoxTakesLeavesItClear) {
    startWithThree(1);
    // Ticked on purpose: if the bad value were merely skipped, a's tick would still show on b.
    controls().Check1[0].setValue(1); // a's option 1
    // 5 is no value for a check box, while the 1 after it is good and must still be loaded.
    home.write("b.pxc", crlf({"h", home.path(), home.path(), " 5 ", " 1 "}));
    testing::internal::CaptureStderr();
    frontEnd().nextEmulator();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("tick option 1"), std::string::npos);
    EXPECT_EQ(controls().Check1[0].value(), 0);
    EXPECT_EQ(controls().Check1[1].value(), 1);
}

// A model's faults reach the window when the user steps onto it, once a run; start-up shows no
// box, and standard error has the lines at every read.
TEST_F(Switching, AFaultyModelIsShownOnceWhenSteppedOnto) {
    const std::string faulty = crlf({"-extentions", "1", ".x", "-emulator command", "x", "1"});
    home.write("a.mdl", faulty);
    home.write("b.mdl", test::modelText({"b"}, "b", 1, test::plainOptions(1)));
    home.write("c.mdl", faulty);
    home.write("pelox.ini", test::homeFileText(home.path(), " 1 "));
    testing::internal::CaptureStderr();
    startIn(home.path());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("pelox: a.mdl:3: the extension \".x\""),
              std::string::npos);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_TRUE(host.told.empty());

    testing::internal::CaptureStderr();
    frontEnd().nextEmulator(); // b: clean
    EXPECT_TRUE(host.shown.empty());
    frontEnd().nextEmulator(); // c
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0],
              "The model file c.mdl has a fault:\nc.mdl:3: the extension \".x\" has a dot, so it "
              "lists no file; write x, without the dot");
    frontEnd().previousEmulator();
    frontEnd().previousEmulator(); // a: start-up showed no box
    ASSERT_EQ(host.shown.size(), 2u);
    // Found at position 0 means that the box begins with this text.
    EXPECT_EQ(host.shown[1].find("The model file a.mdl has a fault:\na.mdl:3: "), 0u);
    frontEnd().nextEmulator();
    frontEnd().nextEmulator(); // c once more: nothing new to show
    EXPECT_EQ(host.shown.size(), 2u);
    const std::string said = testing::internal::GetCapturedStderr();
    // Two different positions prove that the line was said at least twice, although c's box came
    // up once.
    EXPECT_NE(said.find("pelox: c.mdl:3:"), said.rfind("pelox: c.mdl:3:")) << said;
    EXPECT_TRUE(host.told.empty());

    // changed on disk, with other faults: shown again, the first five and how many more
    std::string sevenFaults = crlf({"-extentions", "7"});
    for (int i = 1; i <= 7; ++i)
        sevenFaults += "ext" + std::to_string(i) + "\r\n"; // each longer than three
    sevenFaults += crlf({"-emulator command", "x", "1"});
    home.write("c.mdl", sevenFaults);
    testing::internal::CaptureStderr();
    // c is current, so the test steps away and back to have the changed file read again.
    frontEnd().previousEmulator();
    frontEnd().nextEmulator();
    const std::string sevenSaid = testing::internal::GetCapturedStderr();
    ASSERT_EQ(host.shown.size(), 3u);
    const std::string& box = host.shown[2];
    EXPECT_EQ(box.find("The model file c.mdl has 7 faults:\nc.mdl:3: "), 0u) << box;
    EXPECT_NE(box.find("\nc.mdl:7: "), std::string::npos) << box;
    EXPECT_EQ(box.find("c.mdl:8: "), std::string::npos) << box;
    EXPECT_TRUE(box.ends_with("\nand 2 more, said on standard error and by pelox --check")) << box;
    EXPECT_NE(sevenSaid.find("pelox: c.mdl:9: "), std::string::npos) << "all on standard error";
}
