#include "frontend/front_end.h"
#include "platform/names.h"

namespace pelox::frontend {
namespace {

constexpr std::size_t ShownModelFaults = 5; // a box that still fits the screen

} // namespace

// Model files added to or removed from the home since the list was built are in it now. The
// current emulator keeps its place by name; one that is gone leaves its place between its
// neighbours, so a step goes to the one after it (forward) or before it.
void FrontEnd::followHomeFolder(bool forward) {
    const std::string current = state_.currentModelFile();
    if (!steps().run("re-read the home folder", [&] { controls_.File2.refresh(); }))
        return;
    buildEmulatorList();
    if (current.empty())
        return;
    int before = 0;
    for (int i = 1; i <= state_.EmuCount; ++i) {
        const std::string& name = state_.ModelFile[static_cast<std::size_t>(i)];
        if (name == current) {
            state_.EmuIndex = i;
            return;
        }
        if (platform::lessNoCase(name, current))
            before = i;
    }
    state_.EmuIndex = forward ? before : before + 1;
}

void FrontEnd::nextEmulator() {
    stepEmulator(true);
}

void FrontEnd::previousEmulator() {
    stepEmulator(false);
}

// Saves, then loads the emulator after (forward) or before the current one; at either end of the
// list it stays where it is.
void FrontEnd::stepEmulator(bool forward) {
    asFrontEndError([&] {
        newUserAction();
        save();
        followHomeFolder(forward);
        const int end = forward ? state_.EmuCount : 1; // of the list, that way
        state_.EmuIndex = state_.EmuIndex.get() + (forward ? 1 : -1);
        if (forward ? state_.EmuIndex.get() > end : state_.EmuIndex.get() < end) {
            state_.EmuIndex = end;
            return;
        }
        switchToCurrent();
    });
}

// Saves, then loads the chosen emulator as a step would. It is found again by its name in the
// list as the home folder now holds it; choosing the current one saves and changes nothing else.
void FrontEnd::chooseEmulator(int index) {
    asFrontEndError([&] {
        newUserAction();
        if (index < 1 || index > state_.EmuCount)
            return;
        const std::string chosen = state_.ModelFile[static_cast<std::size_t>(index)];
        save();
        followHomeFolder(true);
        for (int i = 1; i <= state_.EmuCount; ++i) {
            if (state_.ModelFile[static_cast<std::size_t>(i)] != chosen)
                continue;
            if (i == state_.EmuIndex.get())
                return;
            state_.EmuIndex = i;
            switchToCurrent();
            return;
        }
        host_.tellUser("the model file " + chosen + " is no longer in the home folder");
    });
}

// The emulator at EmuIndex, loaded in full.
void FrontEnd::switchToCurrent() {
    Operation operation(*this, Steps::Mode::Report);
    controls_.Text1.setText(state_.currentModelFile());
    loadEmulator(true);
    showModelFaults();
    showFilesLeftAlone(operation.steps());
}

// The user stepped onto this model: its faults are shown in a box, once a run, or again when
// the file has changed them since. Start-up shows none; standard error has them from every read.
void FrontEnd::showModelFaults() {
    if (modelFaults_.empty())
        return;
    const std::string name = state_.currentModelFile();
    std::vector<std::string>& shown = shownFaults_[name];
    if (shown == modelFaults_)
        return;
    shown = modelFaults_;
    const std::size_t count = modelFaults_.size();
    std::string message =
        "The model file " + name + " has " +
        (count == 1 ? std::string("a fault") : std::to_string(count) + " faults") + ":";
    for (std::size_t i = 0; i < count && i < ShownModelFaults; ++i)
        message += "\n" + modelFaults_[i];
    if (count > ShownModelFaults)
        message += "\nand " + std::to_string(count - ShownModelFaults) +
                   " more, said on standard error and by pelox --check";
    host_.showUser(message);
}

// Standard error has them already.
void FrontEnd::showFilesLeftAlone(const Steps& steps) {
    if (steps.leftAlone().empty())
        return;
    std::string message;
    for (const std::string& line : steps.leftAlone())
        message += (message.empty() ? "" : "\n") + line;
    host_.showUser(message);
}

} // namespace pelox::frontend
