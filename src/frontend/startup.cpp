#include "frontend/front_end.h"
#include "launchfile/command_file.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/safe_write.h"
#include "platform/platform_error.h"
#include "platform/texts.h"
#include "textfiles/home_file.h"
#include "textfiles/model_file.h"
#include "textfiles/settings_file.h"

#include <algorithm>

namespace pelox::frontend {
namespace {

constexpr const char* HomePattern = "*.mdl;*.pxc;pelox.ini";

// The folder with its links resolved, for telling two paths of one folder apart; a folder gone
// is only itself.
std::string realFolder(const std::string& folder) {
    try {
        return platform::canonicalFolder(folder);
    } catch (const platform::PlatformError&) {
        return folder;
    }
}

} // namespace

void FrontEnd::startUp() {
    asFrontEndError([&] {
        if (startUpDepth_ == 0)
            enteredHomes_ = {realFolder(controls_.File2.path())};
        ++startUpDepth_;
        try {
            runStartUp();
        } catch (...) {
            --startUpDepth_; // the depth follows the runs under way however one ends
            throw;
        }
        if (--startUpDepth_ == 0)
            lockHome();
    });
}

// The lock follows the home start-up ended in. Start-up says nothing else, but a second copy on
// one home is the user's own doing, and its saves will ask before they go over what the other
// changed.
void FrontEnd::lockHome() {
    const std::string home = controls_.File2.path();
    if (homeLock_ && lockedHome_ == home)
        return;
    homeLock_.reset();
    Operation operation(*this, Steps::Mode::Silent);
    operation.steps().run("lock the home folder", [&] {
        homeLock_.emplace(home);
        lockedHome_ = home;
    });
    if (homeLock_ && homeLock_->held()) {
        // no other copy writes here without asking, and none of this one's writes is under way
        platform::removeLeftTemporaries(home, [](std::string_view target) {
            return platform::endsWithNoCase(target, textfiles::SettingsExtension) ||
                   platform::equalsNoCase(target, textfiles::HomeFileName) ||
                   platform::equalsNoCase(target, launchfile::CommandFileName);
        });
        return;
    }
    if (!homeLock_)
        return;
    homeLock_.reset();
    host_.tellUser(
        "Another Pelox is already running on the home folder " + home +
        ". A save that meets a file the other one changed asks before it saves over it.");
}

void FrontEnd::runStartUp() {
    FileList& home = controls_.File2;
    Operation operation(*this, Steps::Mode::Silent);
    Steps& steps = operation.steps();

    // MINE or Mine as well, as on a system that ignores case
    steps.run("enter the folder mine", [] {
        platform::changeFolder(
            platform::findNameNoCase(platform::currentFolder(), textfiles::MineFolderName)
                .value_or(textfiles::MineFolderName));
    });
    steps.run("list the current folder", [&] { moveHomeListing(platform::currentFolder()); });
    steps.run("set the home pattern", [&] { home.setPattern(HomePattern); });
    steps.run("list the home folder", [&] { home.refresh(); });
    controls_.Text3.setText(platform::temporaryFolderText());
    state_.EmuCount = 0;

    bool found = false;
    std::string homeFileName = textfiles::HomeFileName;
    for (int i = 0; i < home.listCount(); ++i) {
        steps.run("look at the home listing", [&] { home.setListIndex(i); });
        if (steps.test("look for the home file", [&] {
                return platform::toLower(home.fileName()) == textfiles::HomeFileName;
            })) {
            found = true;
            if (!home.fileName().empty())
                homeFileName = home.fileName(); // PELOX.INI is read under its own name
        }
    }
    // a home that can be entered but not listed still holds its file under the exact name
    if (!found && steps.test("look for the home file by its name", [&] {
            return platform::isFile(platform::joinPath(home.path(), textfiles::HomeFileName));
        }))
        found = true;
    if (!found)
        steps.run("write the home file", [&] {
            seen_.sawNoFile(homeFilePath());
            writeHomeFile(0);
        });

    steps.run("list the home folder", [&] { home.refresh(); });
    steps.run("read the home file", [&] {
        const textfiles::HomeFileFields fields =
            textfiles::readHomeText(seen_.read(platform::joinPath(home.path(), homeFileName)));
        if (fields.homeLine)
            homeLine_ = *fields.homeLine;
        if (fields.index)
            state_.EmuIndex = *fields.index;
    });
    const std::string homeFolder = textfiles::homeFolderOf(homeLine_);

    steps.run("open the home folder", [&] { moveHomeListing(homeFolder); });
    steps.run("enter the home folder", [&] { platform::changeFolder(home.path()); });
    steps.run("set the home pattern", [&] { home.setPattern(HomePattern); });
    steps.run("list the home folder", [&] { home.refresh(); });

    buildEmulatorList();

    if (steps.test("check the emulator index",
                   [&] { return state_.EmuIndex.get() > state_.EmuCount; }))
        state_.EmuIndex = state_.EmuCount;
    if (steps.test("check the emulator index", [&] { return state_.EmuIndex.get() < 1; }))
        state_.EmuIndex = state_.EmuCount; // 0 or an empty line picks the last emulator
    steps.run("show the model file", [&] { controls_.Text1.setText(state_.currentModelFile()); });

    loadEmulator(false);
}

// The home keeps the path it was reached by (a link stays a link); whether a folder is the home
// or one entered before is a question of the real folder. One already entered during this
// start-up is not entered again, so pelox.ini files that name each other, or a "mine" that leads
// back, cannot restart it without end.
void FrontEnd::moveHomeListing(const std::string& folder) {
    const std::string real = platform::canonicalFolder(folder);
    if (real == realFolder(controls_.File2.path()))
        return; // the home itself, perhaps by another path: it stays as it was reached
    if (std::find(enteredHomes_.begin(), enteredHomes_.end(), real) != enteredHomes_.end())
        throw FrontEndError(platform::absolutePath(folder) +
                            " was already the home folder during this start");
    controls_.File2.setPath(folder);
}

// The home listing moved: the new folder becomes home and start-up runs again there. A
// pelox.ini already in the new home is kept as it is, and the current folder moves first, so
// the new run stays in the new home.
void FrontEnd::homeFolderChanged() {
    const std::string home = controls_.File2.path();
    enteredHomes_.push_back(realFolder(home));
    steps().run("write the home file", [&] {
        if (!platform::findNameNoCase(home, textfiles::HomeFileName)) {
            seen_.sawNoFile(homeFilePath());
            writeHomeFile(state_.EmuIndex);
        }
    });
    steps().run("enter the home folder", [&] { platform::changeFolder(home); });
    startUp();
}

std::string FrontEnd::homeFilePath() const {
    const std::string home = controls_.File2.path();
    return platform::joinPath(
        home,
        platform::findNameNoCase(home, textfiles::HomeFileName).value_or(textfiles::HomeFileName));
}

void FrontEnd::writeHomeFile(const textfiles::Number& index) {
    const std::string path = homeFilePath();
    if (!mayWrite(path))
        return;
    seen_.wrote(path, textfiles::writeHomeFile(path, controls_.File2.path(), index));
}

// Built afresh on every run, so a restarted start-up lists each model file once.
void FrontEnd::buildEmulatorList() {
    FileList& home = controls_.File2;
    state_.EmuCount = 0;
    int skipped = 0;
    for (int i = 0; i < home.listCount(); ++i) {
        steps().run("look at the home listing", [&] { home.setListIndex(i); });
        const std::string name = home.fileName();
        if (!platform::endsWithNoCase(name, textfiles::ModelExtension))
            continue;
        if (state_.EmuCount == AppState::MaxEmulators)
            ++skipped;
        else
            state_.ModelFile[static_cast<std::size_t>(++state_.EmuCount)] = name;
    }
    if (skipped > 0)
        warn({"the home folder holds " + std::to_string(AppState::MaxEmulators + skipped) +
              " model files; the first " + std::to_string(AppState::MaxEmulators) +
              " are offered"});
}

} // namespace pelox::frontend
