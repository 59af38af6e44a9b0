#include "frontend/front_end.h"
#include "platform/folders.h"

namespace pelox::frontend {

void FrontEnd::saveSettings() {
    asFrontEndError([&] {
        newUserAction();
        save();
    });
}

void FrontEnd::saveOnClosing() {
    asFrontEndError([&] {
        if (!closing_)
            newUserAction();
        closing_ = true;
        save();
    });
}

// Each user action asks afresh about a file changed behind it.
void FrontEnd::newUserAction() {
    answers_.clear();
    romFolderLooks_.clear();
    closing_ = false;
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

// A file another program changed since Pelox read it is written over only when the user says so,
// once a file in one user action. "Keep" leaves it unread, so the next save asks again. Outside a
// save (a file written at start-up, which was missing then) it is left as it is.
bool FrontEnd::mayWrite(const std::string& path) {
    seen_.checkNotLeftAlone(path); // too large to read is too large to know what a save takes
    if (!seen_.changedSince(path))
        return true;
    if (steps().mode() != Steps::Mode::Keep)
        throw FrontEndError(platform::lastComponent(path) +
                            " was changed by another program since Pelox read it; it is left as "
                            "it was");
    auto answer = answers_.find(path);
    if (answer == answers_.end())
        answer = answers_.emplace(path, host_.askAboutChangedFile(path)).first;
    return answer->second == Host::ChangedFileAnswer::SaveOver;
}

void FrontEnd::saveAndEnd() {
    asFrontEndError([&] {
        newUserAction();
        save();
        host_.endProgram();
    });
}

} // namespace pelox::frontend
