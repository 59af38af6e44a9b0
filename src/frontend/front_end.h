#pragma once

#include "controls/controls.h"
#include "frontend/app_state.h"
#include "frontend/front_end_error.h"
#include "frontend/host.h"
#include "frontend/seen_files.h"
#include "frontend/steps.h"
#include "platform/home_lock.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelox::frontend {

using controls::CheckBox;
using controls::ControlError;
using controls::Controls;
using controls::FileList;
using controls::ListBox;

// The operations that the window's events start. Works on the AppState and the controls only.
// Each runs its steps to their end; what still stops one reaches its caller as a FrontEndError.
class FrontEnd {
public:
    FrontEnd(Controls& controls, Host& host);
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    void startUp();          // the window loads
    void saveSettings();     // Emulator > Save Settings
    void saveOnClosing();    // the window unloads; it is destroyed: one close, asked once
    void saveAndEnd();       // Exit, File > Exit
    void nextEmulator();     // ">" and Emulator > Next
    void previousEmulator(); // "<" and Emulator > Previous
    // Emulator > one of the models, by its place in the list as it stood (ModelFile, from 1)
    void chooseEmulator(int index);
    void nextPage();     // the Next button under the options
    void previousPage(); // the Previous button under the options
    void launch();       // GO

    const AppState& state() const { return state_; }

private:
    // The failure mode of the operation under way, for the change handlers it sets off.
    class Operation {
    public:
        Operation(FrontEnd& frontEnd, Steps::Mode mode);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        Steps& steps() { return steps_; }

    private:
        FrontEnd& frontEnd_;
        Steps steps_;
        Steps* outer_;
    };
    Steps& steps() { return active_ ? *active_ : reporting_; }

    void save();
    void newUserAction();
    bool mayWrite(const std::string& path);

    // start-up and the home settings file
    void runStartUp();
    void moveHomeListing(const std::string& folder);
    void homeFolderChanged();
    void lockHome();
    std::string homeFilePath() const;
    void writeHomeFile(const textfiles::Number& index);
    void buildEmulatorList();
    void followHomeFolder(bool forward);
    void stepEmulator(bool forward);
    void switchToCurrent();

    // loading an emulator
    void loadEmulator(bool resetFirst);
    void readModelFile();
    void showModelFaults();
    void showFilesLeftAlone(const Steps& steps);

    // option pages
    void buildOptionPanel();
    void showPage();
    void hidePage();

    // the settings file
    bool findSettings();
    std::string settingsPath() const;
    void writeDefaultSettings();
    void writeSettings();
    std::string romFolderToStore();
    void storeSettings(const textfiles::EmulatorSettings& settings,
                       const std::string& keptLines = {});
    void readSettings(bool fromFile); // else the defaults
    void applySettings();

    // folder navigation
    void connectHandlers();
    void folderOpened();
    void driveChanged();
    void folderTyped(controls::TextBox& box);

    Controls& controls_;
    Host& host_;
    AppState state_;

    Steps reporting_{Steps::Mode::Report};
    Steps* active_ = nullptr;
    bool modelOpened_ = false;             // no settings file is written for a model never opened
    bool optionsReadInFull_ = false;       // else the stored lines of the unread options are kept
    std::vector<std::string> modelFaults_; // of the model last read, as FILE:LINE: lines
    // The faults each model was shown with in a box, by its file name.
    std::map<std::string, std::vector<std::string>> shownFaults_;
    std::string homeLine_; // line 2 of pelox.ini as last read
    // The folders as the settings file holds them: written in place of one that cannot be.
    textfiles::EmulatorSettings stored_;
    std::string shownEmuDir_; // Text4 as the load left it
    bool cleaningFolder_ = false;
    // A ROM folder the load could not open (a drive not plugged in): saved as it was until the
    // user opens another, rather than the folder the lists were left on.
    std::optional<std::string> unopenedRomDir_;
    std::string romDirOfLoad_;            // the path the load opened, until its answer or another
    std::uint64_t romReadingsAtLoad_ = 0; // File1's readings when the load opened its folder
    // The save's look at the ROM folder in this user action, by folder: a close saves twice.
    std::map<std::string, std::optional<controls::FolderLook>> romFolderLooks_;
    int startUpDepth_ = 0;
    std::vector<std::string> enteredHomes_; // during one start-up, so a restart never loops
    SeenFiles seen_;
    // What the user answered for each changed file in the user action under way: a close saves
    // twice and asks once.
    std::map<std::string, Host::ChangedFileAnswer> answers_;
    bool closing_ = false;                       // the last save was a close's
    std::optional<platform::HomeLock> homeLock_; // held for as long as this front end lives
    std::string lockedHome_;
    // What an answer that comes later holds on to, to tell whether the front end is still there.
    std::shared_ptr<FrontEnd*> self_ = std::make_shared<FrontEnd*>(this);
};

} // namespace pelox::frontend
