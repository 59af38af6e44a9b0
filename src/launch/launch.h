#pragma once

#include "controls/controls.h"
#include "textfiles/emulator_model.h"

#include <functional>
#include <string>

namespace pelox::launch {

using controls::ControlError;
using controls::Controls;

struct LaunchResult {
    enum class Outcome {
        NotAccepted, // the ROM file does not suit the emulator: nothing written, nothing started
        Started,     // pelox.cmd written and the launcher started
        Failed,      // the user must be told why: no ROM folder the launcher would find, pelox.cmd
                     // could not be written, or no launcher could be started
    };
    Outcome outcome = Outcome::NotAccepted;
    std::string message; // why, for Failed
    // Started: where the launcher says why it ran nothing (see platform/report_channel.h); -1
    // where there is no such channel. Whoever takes the result reads and closes it.
    int reportChannel = -1;
};

// GO: checks the chosen ROM, writes pelox.cmd in the home folder (the path of File2) and starts
// the launcher from the home folder without waiting; then done has the result. Changes no state.
// A ROM name that needs a look at the ROM folder (a long name's number, a folder's) has it on a
// thread of the controls' reader, on what GO took from the controls when it was pressed, and the
// rest follows on the host's thread when the reader hands the answer over. A folder that has not
// answered within controls::NoAnswer ends GO with a Failed result that says so, and its answer
// then does nothing. Otherwise done runs before launch returns.
void launch(const textfiles::EmulatorModel& model, const std::string& emuDir, Controls& controls,
            std::function<void(const LaunchResult&)> done);

// The switches of the ticked options (value 1), each after one blank, in option order.
std::string buildOptionText(const textfiles::EmulatorModel& model, const Controls& controls);

} // namespace pelox::launch
