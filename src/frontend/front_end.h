#pragma once

#include "frontend/app_state.h"
#include "frontend/host.h"
#include "window/controls.h"

namespace pelox::frontend {

// The operations that the window's events start. Works on the AppState and the controls only.
class FrontEnd {
public:
    FrontEnd(Controls& controls, Host& host);
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    void startUp();          // the window loads
    void saveSettings();     // Emulator > Save Settings; the window unloads; it is destroyed
    void saveAndEnd();       // Exit, File > Exit
    void nextEmulator();     // ">" and Emulator > Next
    void previousEmulator(); // "<" and Emulator > Previous
    void nextPage();         // the Next button under the options
    void previousPage();     // the Previous button under the options
    void launch();           // GO

    const AppState& state() const { return state_; }

private:
    Controls& controls_;
    Host& host_;
    AppState state_;
};

} // namespace pelox::frontend
