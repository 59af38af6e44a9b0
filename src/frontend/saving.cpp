#include "frontend/front_end.h"

namespace pelox::frontend {

void FrontEnd::saveSettings() {
    asFrontEndError([&] { save(); });
}

void FrontEnd::save() {
    // A save that fails loses the user's work: it is told in a message box, not only on standard
    // error, and in one box however many steps failed.
    Operation operation(*this, Steps::Mode::Keep);
    Steps& steps = operation.steps();
    if (state_.EmuIndex.get() > 0 && !state_.currentModelFile().empty()) {
        if (modelOpened_)
            steps.run("write the settings file", [&] { writeSettings(); });
        else
            steps.failed(state_.currentModelFile() +
                         " could not be read; its settings file is left as it was");
    }
    steps.run("write the home file", [&] { writeHomeFile(state_.EmuIndex); });
    if (steps.kept().empty())
        return;
    std::string message = "Not everything was saved:";
    for (const std::string& line : steps.kept())
        message += "\n" + line;
    host_.tellUser(message);
}

void FrontEnd::saveAndEnd() {
    asFrontEndError([&] {
        save();
        host_.endProgram();
    });
}

} // namespace pelox::frontend
