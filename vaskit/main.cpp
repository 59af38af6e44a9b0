// vaskit: reads the launch command file the front end wrote and runs the emulator in its place.

#include "launch/command_file.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/report.h"
#include "platform/report_channel.h"
#include "platform/texts.h"
#include "vaskit/failure.h"
#include "vaskit/run_log.h"
#include "vaskit/run_plan.h"

#include <exception>
#include <optional>
#include <string>

namespace {

using namespace pelox;
using namespace pelox::vaskit;

std::string commandFilePath(const std::string& given, const std::string& current) {
    const std::string name(launch::CommandFileName);
    const std::string folder = given.empty() ? current : given;
    if (!given.empty() && !platform::isFolder(given))
        return given;
    return platform::joinPath(folder, platform::findNameNoCase(folder, name).value_or(name));
}

// A log that cannot be written never stops a launch: the reason goes to standard error.
void log(const std::optional<std::string>& tempFolder, const std::string& text) {
    if (!tempFolder)
        return;
    try {
        appendLog(*tempFolder, text);
    } catch (const Failure& failure) {
        platform::reportLine("vaskit", failure.what());
    }
}

// Runs the emulator in place of this process; returns only by throwing why it could not.
// tempFolder is the folder to log in, set once it is checked to be the user's own.
void runEmulator(int argc, char** argv, std::string& candidate,
                 std::optional<std::string>& tempFolder) {
    if (argc > 2)
        throw Failure("usage: vaskit [pelox.cmd]");
    const std::string current = platform::currentFolder();
    const auto file = launch::CommandFile::read(commandFilePath(argc == 2 ? argv[1] : "", current));
    if (!file.tempFolder.empty())
        candidate = absoluteFolder(file, file.tempFolder, current);
    prepareTempFolder(candidate);
    tempFolder = candidate;

    const RunPlan plan = planRun(file, current, candidate);
    if (!platform::isFolder(plan.workingFolder))
        throw Failure("the working folder " + plan.workingFolder + " does not exist");
    // logged once the emulator has really taken this process's place, so each run logs one line
    const std::string running = describeRun(plan);
    platform::runInPlace(plan.program, plan.arguments, plan.workingFolder,
                         {{"PELOX_TMP", candidate}}, [&] { log(tempFolder, running); });
}

} // namespace

int main(int argc, char** argv) {
    int reportChannel = platform::takeReportChannel();
    std::string candidate = platform::temporaryFolderText();
    std::optional<std::string> tempFolder;
    try {
        runEmulator(argc, argv, candidate, tempFolder);
    } catch (const std::exception& error) {
        platform::reportLine("vaskit", error.what());
        if (!tempFolder) { // failed before the folder was checked: a refused one stays unused
            try {
                prepareTempFolder(candidate);
                tempFolder = candidate;
            } catch (const Failure&) {
            }
        }
        log(tempFolder, std::string("nothing run: ") + error.what());
        platform::sendReport(reportChannel, error.what());
    }
    return 1;
}
