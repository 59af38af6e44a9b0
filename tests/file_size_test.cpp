// A home file larger than Pelox reads is none of its own: it is left as it is and said, and the
// rest of the home still works.
#include "support/front_end_fixture.h"
#include "textfiles/field_reader.h"

#include <cstdint>
#include <filesystem>
#include <string>

using namespace pelox;
namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t TwoGigabytes = std::uintmax_t{2} << 30;

class FileSize : public test::FrontEndTest {
protected:
    // Arcade (current) and Hand Held, each with its settings file.
    void writeHome() {
        for (const char* name : {"Arcade", "Hand Held"}) {
            home.write(std::string(name) + ".mdl",
                       test::modelText({"zip"}, "emu", 1, test::plainOptions(2)));
            home.write(std::string(name) + ".pxc",
                       test::crlf({std::string("**** ") + name + ".mdl config file ****",
                                   home.path(), home.path(), " 1 ", " 0 "}));
        }
        home.write("pelox.ini", test::homeFileText(home.path(), " 1 "));
    }

    // Grown sparse, so no byte of it is written: reading it would take 2 GB.
    void grow(const std::string& name) { fs::resize_file(home / name, TwoGigabytes); }

    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

} // namespace

TEST_F(FileSize, AFileTooLargeAtStartUpIsSaidAndNeverWrittenOver) {
    const std::string leftAlone = ": it is larger than 1 MiB; Pelox leaves it as it is";
    for (const char* name : {"pelox.ini", "Arcade.mdl", "Arcade.pxc"}) {
        SCOPED_TRACE(name);
        writeHome();
        grow(name);
        const fs::file_time_type written = fs::last_write_time(home / name);
        testing::internal::CaptureStderr();
        startIn(home.path());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(contains(said, home / name + leftAlone)) << said;
        EXPECT_EQ(state().EmuCount, 2);

        host.told.clear();
        testing::internal::CaptureStderr();
        frontEnd().saveSettings();
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(host.told.size(), 1u);
        EXPECT_TRUE(contains(host.told[0], name)) << host.told[0];
        EXPECT_EQ(fs::file_size(home / name), TwoGigabytes);
        EXPECT_EQ(fs::last_write_time(home / name), written);
    }
}

// Stepping onto an emulator whose file is too large tells the user in a box; the emulator is
// shown as far as it could be read, and the step back still works.
TEST_F(FileSize, AFileTooLargeMetByTheUsersStepIsShownInABox) {
    for (const char* name : {"Hand Held.mdl", "Hand Held.pxc"}) {
        SCOPED_TRACE(name);
        writeHome();
        grow(name);
        testing::internal::CaptureStderr();
        startIn(home.path());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        host.shown.clear();
        testing::internal::CaptureStderr();
        frontEnd().nextEmulator();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(controls().Text1.text(), "Hand Held.mdl");
        ASSERT_EQ(host.shown.size(), 1u);
        EXPECT_TRUE(contains(host.shown[0], home / name + ": it is larger than 1 MiB"))
            << host.shown[0];
        EXPECT_TRUE(contains(said, host.shown[0])) << said;

        testing::internal::CaptureStderr();
        frontEnd().previousEmulator();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(controls().Text1.text(), "Arcade.mdl");
        EXPECT_EQ(fs::file_size(home / name), TwoGigabytes);
        fs::remove(home / name);
    }
}
