// Faults from outside while the program runs: whatever happens, nothing crashes, no stored file
// is damaged, and the window goes on working.
#include "platform/folders.h"
#include "support/front_end_fixture.h"

#include <filesystem>
#include <functional>
#include <map>

using namespace pelox;
namespace fs = std::filesystem;

namespace {

using Snapshot = std::map<std::string, std::string>;

constexpr const char* StoredFiles[] = {"a.mdl", "b.mdl", "c.mdl",    "a.pxc",
                                       "b.pxc", "c.pxc", "pelox.ini"};

class FaultTable : public test::FrontEndTest {
protected:
    // Three emulators with their settings, the first current, their ROMs in roms/; every file
    // written once by the program itself, so saving the same state again writes the same bytes.
    void SetUp() override {
        const std::vector<test::ModelOption> options = {{"Sound", "-s", {}},
                                                        {"Size", "", {{"1x", "-1"}, {"2x", "-2"}}}};
        for (const char* name : {"a", "b", "c"})
            home.write(std::string(name) + ".mdl", test::modelText({"rom"}, name, 1, options));
        home.write("roms/game.rom", "");
        home.write("vaskit", "#!/bin/sh\nexit 0\n");
        fs::permissions(home / "vaskit", fs::perms::owner_all);
        home.write("pelox.ini", test::homeFileText(home.path(), " 1 "));
        startIn(home.path());
        for (int step = 0; step < 3; ++step) {
            controls().Dir1.setPath(home / "roms");
            controls().Check1[0].setValue(1);
            frontEnd().nextEmulator();
        }
        frontEnd().previousEmulator();
        frontEnd().previousEmulator();
        frontEnd().saveSettings();
    }

    Snapshot snapshot() {
        Snapshot files;
        for (const char* name : StoredFiles)
            if (fs::is_regular_file(home / name))
                files[name] = test::readFile(home / name);
        return files;
    }

    // What a user does once a ROM is picked: presses GO, steps through the emulators and back,
    // saves and exits.
    void use() {
        frontEnd().launch();
        frontEnd().nextEmulator();
        frontEnd().nextEmulator();
        frontEnd().previousEmulator();
        frontEnd().previousEmulator();
        frontEnd().saveSettings();
        frontEnd().saveAndEnd();
    }
};

struct Fault {
    const char* name;
    std::function<void(test::TempFolder&)> beforeStart; // nothing when the fault comes later
    std::function<void(test::TempFolder&)> whileRunning;
    std::vector<std::string> changedByTheFault; // files the fault itself removes or replaces
    const char* startsOn = "a.mdl";
    bool readOnly = false; // then the user also changes an option, which no save may store
};

} // namespace

TEST_F(FaultTable, NothingCrashesNothingStoredIsDamagedAndTheWindowWorks) {
    const std::vector<Fault> faults = {
        {"a read-only home folder",
         [](auto& h) {
#ifdef _WIN32 // a read-only folder still takes new files: each stored file is read-only instead
             for (const char* name : StoredFiles)
                 test::makeReadOnly(h / name);
#else
             test::makeReadOnly(h.path());
#endif
         },
         nullptr,
         {},
         "a.mdl",
         true},
        {"a read-only settings file",
         [](auto& h) { test::makeReadOnly(h / "a.pxc"); },
         nullptr,
         {},
         "a.mdl",
         true},
        {"a pelox.ini that is a folder",
         [](auto& h) {
             fs::remove(h / "pelox.ini");
             fs::create_directory(h / "pelox.ini");
         },
         nullptr,
         {"pelox.ini"},
         "c.mdl"}, // no index to read: the last emulator
        {"a model file deleted between start-up and a switch",
         nullptr,
         [](auto& h) { fs::remove(h / "b.mdl"); },
         {"b.mdl"}},
        // a.pxc, whose ROM folder it was, stores the folder above it, not the gone one (the
        // others, which never opened it, keep it as stored)
        {"a ROM folder removed before GO",
         nullptr,
         [](auto& h) { fs::remove_all(h / "roms"); },
         {"a.pxc"}},
        {"an emulator folder with 10,000 sub-folders",
         [](auto& h) {
             for (int i = 0; i < 10000; ++i)
                 fs::create_directory(h / ("roms/sub " + std::to_string(i)));
         },
         nullptr,
         {}},
    };
    const Snapshot clean = snapshot();
    ASSERT_EQ(clean.size(), 7u);
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        for (const auto& [name, bytes] : clean)
            home.write(name, bytes);
        if (fault.beforeStart)
            fault.beforeStart(home);
        testing::internal::CaptureStderr();
        startIn(home.path());
        EXPECT_EQ(controls().Text1.text(), fault.startsOn);
        EXPECT_EQ(controls().File1.path(), home / "roms");
        EXPECT_EQ(controls().File1.names(), std::vector<std::string>{"game.rom"});
        controls().File1.setListIndex(0);
        if (fault.whileRunning)
            fault.whileRunning(home);
        if (fault.readOnly)
            controls().Check1[1].setValue(1);
        host.ended = 0;
        ASSERT_NO_THROW(use());
        testing::internal::GetCapturedStderr();

        EXPECT_EQ(host.ended, 1);
        EXPECT_EQ(controls().Text1.text(), "a.mdl"); // the steps went back to the first
        EXPECT_EQ(state().EmuIndex, textfiles::Number(1));
        Snapshot after = snapshot();
        for (const std::string& name : fault.changedByTheFault) {
            after.erase(name);
        }
        Snapshot expected = clean;
        for (const std::string& name : fault.changedByTheFault)
            expected.erase(name);
        EXPECT_EQ(after, expected);

        test::makeWritable(home.path());
        for (const char* name : StoredFiles)
            if (fs::is_regular_file(home / name))
                test::makeWritable(home / name);
        fs::remove_all(home / "pelox.ini");
        fs::remove_all(home / "roms");
        home.write("roms/game.rom", "");
    }
}
