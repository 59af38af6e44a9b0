#include "frontend/front_end.h"

namespace pelox::frontend {

void FrontEnd::saveSettings() {
    Operation operation(*this, Steps::Mode::Report);
    Steps& steps = operation.steps();
    if (state_.EmuIndex.get() > 0 && !state_.currentModelFile().empty()) {
        if (modelReadInFull_)
            steps.run("write the settings file", [&] { writeSettings(); });
        else
            steps.failed(state_.currentModelFile() +
                         " was not read in full; its settings file is left as it was");
    }
    steps.run("write the home file", [&] { writeHomeFile(state_.EmuIndex); });
}

void FrontEnd::saveAndEnd() {
    saveSettings();
    host_.endProgram();
}

} // namespace pelox::frontend
