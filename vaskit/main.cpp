// vaskit: reads the launch command file the front end wrote and runs the emulator in its place.

#include "launch/command_file.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/report.h"
#include "platform/texts.h"
#include "vaskit/failure.h"
#include "vaskit/run_log.h"
#include "vaskit/run_plan.h"

#include <exception>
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

// Runs the emulator in place of this process; returns only with why it could not.
void runEmulator(int argc, char** argv, std::string& logFolder) {
    if (argc > 2)
        throw Failure("usage: vaskit [pelox.cmd]");
    const std::string current = platform::currentFolder();
    const CommandFile file = CommandFile::read(commandFilePath(argc == 2 ? argv[1] : "", current));
    if (!file.tempFolder.empty())
        logFolder = absoluteFolder(file, file.tempFolder, current);
    prepareTempFolder(logFolder);

    const RunPlan plan = planRun(file, current);
    if (!platform::isFolder(plan.workingFolder))
        throw Failure("the working folder " + plan.workingFolder + " does not exist");
    const std::string logged = appendLog(logFolder, describeRun(plan));
    if (!logged.empty())
        platform::reportLine("vaskit", logged);
    throw Failure(platform::runInPlace(plan.program, plan.arguments, plan.workingFolder,
                                       {{"PELOX_TMP", logFolder}}));
}

} // namespace

int main(int argc, char** argv) {
    std::string logFolder = pelox::platform::temporaryFolderText();
    std::string why;
    try {
        runEmulator(argc, argv, logFolder);
    } catch (const std::exception& error) {
        why = error.what();
    }
    pelox::platform::reportLine("vaskit", why);
    const std::string logged = appendLog(logFolder, "nothing run: " + why);
    if (!logged.empty())
        platform::reportLine("vaskit", logged);
    return 1;
}
