// vaskit: reads the launch command file the front end wrote and runs the emulator in its place.

#include "error/programming_error.h"
#include "launchfile/command_file.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/report.h"
#include "platform/report_channel.h"
#include "platform/texts.h"
#include "vaskit/failure.h"
#include "vaskit/run_log.h"
#include "vaskit/run_plan.h"

#include <exception>
#include <new>
#include <optional>
#include <string>

namespace {

using namespace pelox;
using namespace pelox::vaskit;

std::string commandFilePath(const std::string& given, const std::string& current) {
    const std::string name(launchfile::CommandFileName);
    const std::string folder = given.empty() ? current : given;
    if (!given.empty() && !platform::isFolder(given))
        return given;
    return platform::joinPath(folder, platform::findNameNoCase(folder, name).value_or(name));
}

// A log that cannot be written never stops a launch: the reason goes to standard error.
void log(const std::optional<platform::PrivateFolder>& tempFolder, const std::string& text) {
    if (!tempFolder)
        return;
    try {
        appendLog(*tempFolder, text);
    } catch (const Failure& failure) {
        platform::reportLine("vaskit", failure.what()); // the launch goes on without its line
    }
}

// Runs the emulator in place of this process; returns only by throwing why it could not.
// tempFolder is the folder to log in, opened once it is checked to be the user's own.
void runEmulator(int argc, char** argv, std::string& candidate,
                 std::optional<platform::PrivateFolder>& tempFolder) {
    if (argc > 2)
        throw Failure("usage: vaskit [pelox.cmd]");
    const std::string current = platform::currentFolder();
    const auto file =
        launchfile::CommandFile::read(commandFilePath(argc == 2 ? argv[1] : "", current));
    if (!file.tempFolder.empty())
        candidate = absoluteFolder(file, file.tempFolder, current);
    tempFolder = prepareTempFolder(candidate);

    const RunPlan plan = planRun(file, current, &*tempFolder);
    if (!platform::isFolder(plan.workingFolder))
        throw Failure("the working folder " + plan.workingFolder + " does not exist");
    // logged once the emulator has really taken this process's place, so each run logs one line
    const std::string running = describeRun(plan);
    platform::runInPlace(plan.program, plan.arguments, plan.workingFolder,
                         {{"PELOX_TMP", tempFolder->path()}}, [&] { log(tempFolder, running); });
}

// Says why nothing was run: on standard error, in the log, and to the window over the channel.
void nothingRun(const std::string& why, const std::string& candidate,
                std::optional<platform::PrivateFolder>& tempFolder, int reportChannel) {
    platform::reportLine("vaskit", why);
    if (!tempFolder) { // failed before the folder was checked: a refused one stays unused
        try {
            tempFolder = prepareTempFolder(candidate);
        } catch (const Failure&) {
            // no private folder, no log: standard error and the channel still say why
        }
    }
    log(tempFolder, "nothing run: " + why);
    platform::sendReport(reportChannel, why);
}

} // namespace

int main(int argc, char** argv) {
    int reportChannel = platform::takeReportChannel();
    std::string candidate = platform::temporaryFolderText();
    std::optional<platform::PrivateFolder> tempFolder;
    try {
        runEmulator(argc, argv, candidate, tempFolder);
    } catch (const Error& error) {
        nothingRun(error.what(), candidate, tempFolder, reportChannel); // its text says why
    } catch (const std::bad_alloc& error) {
        nothingRun(error.what(), candidate, tempFolder, reportChannel); // the system's failure
    } catch (const std::exception& error) {
        reportProgrammingError("vaskit", "the launch");
        nothingRun(error.what(), candidate, tempFolder, reportChannel);
    } catch (...) {
        reportProgrammingError("vaskit", "the launch");
        nothingRun("an exception of an unknown type", candidate, tempFolder, reportChannel);
    }
    return 1;
}
