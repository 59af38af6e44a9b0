#include "platform/folders.h"
#include "support/front_end_fixture.h"
#ifndef _WIN32
#include "support/write_counter.h"
#endif

using namespace pelox;
using test::crlf;
using test::readFile;

namespace {

class Saving : public test::FrontEndTest {
protected:
    void startWithHandHeld() {
        home.write("Hand Held.mdl",
                   test::modelText({"gb"}, "hh", 1,
                                   {{"Sound", "-s", {}},
                                    {"Size", "", {{"1x", "-1"}, {"2x", "-2"}, {"3x", "-3"}}}}));
        startIn(home.path());
    }
};

} // namespace

TEST_F(Saving, WithoutAModelOnlyTheHomeFileIsWritten) {
    startIn(home.path());
#ifdef _WIN32
    frontEnd().saveSettings();
#else
    test::WriteCounter counter(home.path());
    frontEnd().saveSettings();
    EXPECT_EQ(counter.writes("pelox.ini"), 1);
#endif
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 0 "));

    frontEnd().previousEmulator(); // index 1, but there is no emulator 1
    EXPECT_EQ(state().EmuIndex, textfiles::Number(1));
    frontEnd().saveSettings();
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 1 "));
    EXPECT_EQ(platform::listFiles(home.path(), platform::Pattern("*")),
              std::vector<std::string>{"pelox.ini"});
}

TEST_F(Saving, StoresTheWindowAsItIs) {
    startWithHandHeld();
    const std::string roms = home.makeFolder("roms");
    controls().Dir1.setPath(roms);
    controls().Text4.setText("/opt/handheld");
    controls().Check1[0].setValue(1);
    controls().Check1[1].setValue(1);
    controls().List1[1].setListIndex(2);
    frontEnd().saveSettings();
    EXPECT_EQ(readFile(home / "Hand Held.pxc"), crlf({"**** Hand Held.mdl config file ****",
                                                      "/opt/handheld", roms, " 1 ", " 1 ", " 3 "}));
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 1 "));

    controls().List1[1].setListIndex(-1); // a list without a choice
    frontEnd().saveSettings();
    EXPECT_TRUE(readFile(home / "Hand Held.pxc").ends_with(crlf({" 1 ", " 1 ", " 0 "})));
}

#ifndef _WIN32 // the writes are counted from inotify
TEST_F(Saving, ExitSavesOnceAndEnds) {
    startWithHandHeld();
    test::WriteCounter counter(home.path());
    frontEnd().saveAndEnd();
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(counter.writes("Hand Held.pxc"), 1);
    EXPECT_EQ(counter.writes("pelox.ini"), 1);
}
#endif

TEST_F(Saving, AReadOnlyPlaceLosesNothingAndTheProgramGoesOn) {
    startWithHandHeld();
    const std::string settingsBefore = readFile(home / "Hand Held.pxc");
    controls().Check1[0].setValue(1);

    test::makeReadOnly(home / "Hand Held.pxc");
    testing::internal::CaptureStderr();
    frontEnd().saveSettings();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Hand Held.pxc"), std::string::npos) << said;
    EXPECT_EQ(readFile(home / "Hand Held.pxc"), settingsBefore);

    // content that a save would change
    home.write("pelox.ini", test::homeFileText(home.path(), " 7 "));
    test::makeReadOnly(home.path());
    testing::internal::CaptureStderr();
    frontEnd().saveAndEnd();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("pelox.ini"), std::string::npos);
    EXPECT_EQ(readFile(home / "pelox.ini"), test::homeFileText(home.path(), " 7 "));
    EXPECT_EQ(host.ended, 1); // closing still closes
    test::makeWritable(home.path());
}

TEST_F(Saving, AModelReadInPartDoesNotOverwriteItsSettings) {
    const std::string stored = crlf({"h", "/opt/x", home.path(), " 1 ", " 1 ", " 1 "});
    home.write("x.pxc", stored);
    home.write("x.mdl", crlf({"-extentions", "1", "rom", "-emulator command", "x", "1",
                              "-command line options", "3", "A", "0", "t", "-a", "B", "0"}));
    startIn(home.path());
    EXPECT_EQ(state().OptionCount, textfiles::Number(1)); // only what was read
    testing::internal::CaptureStderr();
    frontEnd().saveSettings();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("x.mdl"), std::string::npos);
    EXPECT_EQ(readFile(home / "x.pxc"), stored);
}
