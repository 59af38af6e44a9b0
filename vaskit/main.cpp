// vaskit: reads the launch command file the front end wrote, runs the emulator and stays with it.

#include "error/programming_error.h"
#include "launchfile/command_file.h"
#include "launchfile/launch_report.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/report.h"
#include "platform/report_channel.h"
#include "platform/texts.h"
#include "vaskit/emulator_end.h"
#include "vaskit/failure.h"
#include "vaskit/run_log.h"
#include "vaskit/run_plan.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace pelox;
using namespace pelox::vaskit;
using launchfile::reportText;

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

// Runs the emulator and stays with it until it ends; returns its status. Throws why it could
// not be run. tempFolder is the folder to log in, opened once it is checked to be the user's own.
int runEmulator(const std::vector<std::string>& arguments, std::string& candidate,
                std::optional<platform::PrivateFolder>& tempFolder, int& reportChannel) {
    if (arguments.size() > 1)
        throw Failure("usage: vaskit [pelox.cmd]");
    const std::string current = platform::currentFolder();
    const auto file = launchfile::CommandFile::read(
        commandFilePath(arguments.empty() ? "" : arguments.front(), current));
    if (!file.tempFolder.empty())
        candidate = absoluteFolder(file, file.tempFolder, current);
    tempFolder = prepareTempFolder(candidate);

    const RunPlan plan = planRun(file, current, &*tempFolder);
    const RunFolderRemoval whenEnded(&*tempFolder, plan.runFolder);
    if (!platform::isFolder(plan.workingFolder))
        throw Failure("the working folder " + plan.workingFolder + " does not exist");
    const std::string running = describeRun(plan);
    const std::string name = platform::lastComponent(plan.program);
    LastLines lines;
    const auto sayRunning = [&] {
        platform::sendReport(reportChannel, reportText(launchfile::LaunchWord::Running, {}));
    };
    platform::RunWatch watch;
    watch.started = [&] { log(tempFolder, running); }; // only once it really runs
    watch.output = [&](platform::OutputStream stream, std::string_view bytes) {
        lines.add(stream, bytes);
    };
    watch.checkAfter = EarlyEnd;
    watch.stillRunning = sayRunning;
    std::string failedAtOnce;
    watch.ended = [&](const platform::ProgramEnd& end) {
        const EndWords words = describeEnd(name, end, lines);
        log(tempFolder, words.logLine);
        if (words.reason.empty())
            return sayRunning();
        failedAtOnce = words.reason;
        platform::sendReport(reportChannel,
                             reportText(launchfile::LaunchWord::EndedAtOnce, words.reason));
    };
    // after the emulator's own lines, and once the window and the log have it
    watch.lastWords = [&] {
        return failedAtOnce.empty() ? std::string()
                                    : platform::reportedLine("vaskit", failedAtOnce);
    };
    watch.dropped = [&](platform::OutputStream stream, std::size_t bytes) {
        log(tempFolder, droppedLine(name, stream, bytes));
    };
    const platform::ProgramEnd end =
        platform::runWatched(plan.program, plan.arguments, plan.workingFolder,
                             {{"PELOX_TMP", tempFolder->path()}}, watch);
    if (!failedAtOnce.empty())
        platform::waitUntilRead();
    return end.status();
}

// Says why nothing was run: to the window over the channel, in the log, and on standard error,
// last, as an output that nobody reads may hold this process there.
void nothingRun(const std::string& why, const std::string& candidate,
                std::optional<platform::PrivateFolder>& tempFolder, int reportChannel) {
    platform::sendReport(reportChannel, reportText(launchfile::LaunchWord::NothingRun, why));
    if (!tempFolder) { // failed before the folder was checked: a refused one stays unused
        try {
            tempFolder = prepareTempFolder(candidate);
        } catch (const Failure&) {
            // no private folder, no log: standard error and the channel still say why
        }
    }
    log(tempFolder, "nothing run: " + why);
    platform::reportLine("vaskit", why);
    platform::waitUntilRead();
}

} // namespace

int main(int argc, char** argv) {
    const platform::Utf8Console console; // the reasons name files in any script
    int reportChannel = platform::takeReportChannel();
    std::string candidate = platform::temporaryFolderText();
    std::optional<platform::PrivateFolder> tempFolder;
    try {
        return runEmulator(platform::programArguments(argc, argv), candidate, tempFolder,
                           reportChannel);
    } catch (...) {
        nothingRun(reasonOfCaught("vaskit", "the launch"), candidate, tempFolder, reportChannel);
    }
    return 1;
}
