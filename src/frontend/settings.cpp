#include "frontend/front_end.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/texts.h"
#include "textfiles/settings_file.h"

#include <chrono>

namespace pelox::frontend {
namespace {

// How long a save waits to learn whether the ROM folder is still there.
constexpr std::chrono::milliseconds SaveLookLimit{750};

// Another model of the home whose name differs from this one's in case alone, as Rec.mdl beside
// REC.mdl: then each keeps the settings file of its own exact name, never the other's.
bool hasCaseTwin(const AppState& state) {
    const std::string& model = state.currentModelFile();
    for (int i = 1; i <= state.EmuCount; ++i) {
        const std::string& other = state.ModelFile[static_cast<std::size_t>(i)];
        if (other != model && platform::equalsNoCase(other, model))
            return true;
    }
    return false;
}

// Worked out from the model name, which fails for one too short to cut, whatever the entry.
bool isSettingsFileOf(const std::string& entry, const AppState& state) {
    const std::string name = textfiles::settingsNameFor(state.currentModelFile());
    return hasCaseTwin(state) ? entry == name : platform::equalsNoCase(entry, name);
}

} // namespace

bool FrontEnd::findSettings() {
    FileList& home = controls_.File2;
    bool found = false;
    for (int i = 0; i < home.listCount(); ++i) {
        steps().run("look at the home listing", [&] { home.setListIndex(i); });
        if (steps().test("compare a settings file name",
                         [&] { return isSettingsFileOf(home.fileName(), state_); }))
            found = true;
    }
    return found;
}

// The settings file as it is named in the home folder (ARCADE.PXC for arcade.mdl), so no second
// file appears beside it where names differ in case; a model with a twin in case takes its own.
std::string FrontEnd::settingsPath() const {
    const std::string home = controls_.File2.path();
    const std::string name = textfiles::settingsNameFor(state_.currentModelFile());
    if (hasCaseTwin(state_))
        return platform::joinPath(home, name);
    return platform::joinPath(home, platform::findNameNoCase(home, name).value_or(name));
}

void FrontEnd::writeDefaultSettings() {
    const textfiles::EmulatorSettings defaults = textfiles::defaultSettings(controls_.File2.path());
    stored_ = defaults;
    storeSettings(defaults);
}

// A ROM folder renamed or removed since it was opened is not stored under its gone name: the
// lists open the nearest folder above it, and that is stored. The look at it waits for about a
// second; a share that has not answered by then costs nothing but the folder it would have
// told: the folder the ROM list last showed read is stored, or the stored one when it showed
// none since the load.
std::string FrontEnd::romFolderToStore() {
    const std::string folder = controls_.File1.path();
    auto looked = romFolderLooks_.find(folder);
    const bool lookedNow = looked == romFolderLooks_.end();
    if (lookedNow) {
        auto look = controls::answerWithin<controls::FolderLook>(
            SaveLookLimit, [folder] { return controls::lookAtFolder(folder); });
        looked = romFolderLooks_.emplace(folder, std::move(look)).first;
    }
    const std::optional<controls::FolderLook>& look = looked->second;
    if (!look) {
        const std::string kept = controls_.File1.readings() > romReadingsAtLoad_
                                     ? controls_.File1.shownPath()
                                     : stored_.RomDir;
        if (lookedNow)
            warn({"the ROM folder " + folder + " does not answer; the settings keep " + kept});
        return kept;
    }
    if (!look->there && folder == romDirOfLoad_ &&
        controls_.File1.readings() == romReadingsAtLoad_) {
        unopenedRomDir_ = state_.RomDir; // the load's, not there before it was ever shown
        return *unopenedRomDir_;
    }
    if (look->there || !look->nearest)
        return folder; // a drive gone whole keeps its folder, to be there when it is back
    controls_.Dir1.setPath(*look->nearest);
    if (controls_.File1.path() != controls_.Dir1.path())
        controls_.File1.setPath(controls_.Dir1.path());
    return controls_.File1.path();
}

void FrontEnd::writeSettings() {
    textfiles::EmulatorSettings settings;
    // A folder the box could not show as stored (a line feed in it) is kept while it stands as
    // shown.
    settings.EmuDir =
        controls_.Text4.text() == shownEmuDir_ ? stored_.EmuDir : controls_.Text4.text();
    // one the load could not open is kept as it was
    settings.RomDir = unopenedRomDir_ ? *unopenedRomDir_ : romFolderToStore();
    for (int i = 1; i <= state_.optionCount(); ++i) {
        const auto slot = static_cast<std::size_t>(i - 1);
        settings.OptionTick[slot + 1] = controls_.Check1[slot].value();
        settings.OptionChoice[slot + 1] = controls_.List1[slot].listIndex() + 1;
    }
    std::string kept;
    if (!optionsReadInFull_ && steps().test("look for the settings file",
                                            [&] { return platform::isFile(settingsPath()); }))
        kept = textfiles::linesAfterOptions(settingsPath(), state_);
    storeSettings(settings, kept);
    if (stored_.EmuDir == settings.EmuDir)
        shownEmuDir_ = controls_.Text4.text(); // the box now stands for what was stored
}

// A folder no field can carry costs that folder alone, and the user hears which it was.
void FrontEnd::storeSettings(const textfiles::EmulatorSettings& settings,
                             const std::string& keptLines) {
    const std::string path = settingsPath();
    if (!mayWrite(path))
        return;
    const textfiles::SettingsWriteResult result = textfiles::writeSettingsFile(
        path, state_.currentModelFile(), settings, state_, stored_, keptLines);
    seen_.wrote(path, result.content);
    stored_.EmuDir = result.EmuDir;
    stored_.RomDir = result.RomDir;
    for (const std::string& folder : result.notStored)
        steps().failed("the folder \"" + folder + "\" cannot be stored in " +
                       platform::lastComponent(path) + "; it keeps the one stored before");
}

void FrontEnd::readSettings(bool fromFile) {
    if (fromFile) {
        steps().run("read the settings file", [&] {
            const std::string path = settingsPath();
            const textfiles::SettingsReadResult result = textfiles::readSettingsText(
                seen_.read(path), platform::lastComponent(path), state_, state_);
            steps().failed(result.failures);
        });
    } else {
        static_cast<textfiles::EmulatorSettings&>(state_) =
            textfiles::defaultSettings(controls_.File2.path());
    }
    stored_.EmuDir = state_.EmuDir;
    stored_.RomDir = state_.RomDir;
    steps().run("choose the ROM folder's drive",
                [&] { controls_.Drive1.setDrive(platform::driveTextOf(state_.RomDir)); });
}

void FrontEnd::applySettings() {
    steps().run("show the emulator folder", [&] { controls_.Text4.setText(state_.EmuDir); });
    shownEmuDir_ = controls_.Text4.text();
    for (int i = 1; i <= state_.optionCount(); ++i) {
        const auto slot = static_cast<std::size_t>(i - 1);
        const int tick = state_.OptionTick[slot + 1];
        // a value no check box takes leaves it clear, not as an earlier emulator left it
        if (!steps().run("tick option " + std::to_string(i),
                         [&] { controls_.Check1[slot].setValue(tick); }))
            controls_.Check1[slot].setValue(0);
        if (!state_.isList(i))
            continue;
        // A choice of 0 or beyond the list leaves the list without a choice.
        ListBox& list = controls_.List1[slot];
        const int choice = state_.OptionChoice[slot + 1];
        if (choice >= 1 && choice <= list.listCount()) {
            list.setListIndex(choice - 1);
            list.setSelected(choice - 1, true);
        } else {
            list.setListIndex(-1);
            if (choice != 0)
                steps().failed("option " + std::to_string(i) + ": the stored choice " +
                               std::to_string(choice) + " is not in its list");
        }
    }
}

} // namespace pelox::frontend
