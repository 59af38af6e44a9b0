#include "frontend/front_end.h"

namespace pelox::frontend {

void FrontEnd::nextEmulator() {
    saveSettings();
    state_.EmuIndex = state_.EmuIndex.get() + 1;
    if (state_.EmuIndex.get() > state_.EmuCount) {
        state_.EmuIndex = state_.EmuCount;
        return;
    }
    Operation operation(*this, Steps::Mode::Report);
    controls_.Text1.setText(state_.currentModelFile());
    loadEmulator(true);
}

void FrontEnd::previousEmulator() {
    saveSettings();
    state_.EmuIndex = state_.EmuIndex.get() - 1;
    if (state_.EmuIndex.get() < 1) {
        state_.EmuIndex = 1;
        return;
    }
    Operation operation(*this, Steps::Mode::Report);
    controls_.Text1.setText(state_.currentModelFile());
    loadEmulator(true);
}

} // namespace pelox::frontend
