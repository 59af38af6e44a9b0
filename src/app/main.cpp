// pelox: reads its command line, enters the folder it starts in, then opens the window there.
#include "app/console.h"
#include "error/programming_error.h"
#include "platform/end_requests.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/platform_error.h"
#include "platform/process.h"
#include "start/command_line.h"
#include "start/start_error.h"
#include "start/start_folder.h"
#include "textfiles/model_check.h"
#include "window/byte_text.h"
#include "window/end_watch.h"
#include "window/pelox_window.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace pelox;

// Where the window opens: in the folder entered, or in an empty folder of its own that goes when
// the window does, so nothing is written anywhere else, saying why.
struct WindowHome {
    bool empty = false;
    std::string why; // why the user's own home could not be used, for an empty one
};

// Makes the user's own home on first use, finishing a seed that stopped half-way, and enters
// it; the window opens empty when it cannot.
WindowHome enterUsersOwnHome(const std::string& folder, const start::Installation& installation) {
    try {
        if (!start::isSeeded(folder))
            start::seedUsersHome(folder, installation);
        start::enterStartFolder(folder);
        return {};
    } catch (const start::StartError& error) {
        return {true, error.what()};
    }
}

// Enters the folder the window starts in; a folder named by --home that cannot be used throws
// StartError.
WindowHome enterFolderToStartIn(const start::CommandLine& line) {
    const std::optional<start::Installation> installation =
        start::installationOf(platform::programFolder());
    start::StartFolder folder;
    try {
        folder = start::chooseStartFolder(line.home, platform::currentFolder(), installation,
                                          start::Environment::current());
    } catch (const start::StartError& error) {
        return {true, error.what()}; // the user's own home has no name
    }
    switch (folder.kind) {
    case start::StartFolder::Kind::Named:
        start::enterStartFolder(folder.folder);
        break;
    case start::StartFolder::Kind::Current:
        break;
    case start::StartFolder::Kind::UsersOwn:
        return enterUsersOwnHome(folder.folder, *installation);
    }
    return {};
}

int runWindow(const WindowHome& home) {
    std::optional<QTemporaryDir> emptyHome;
    if (home.empty) {
        emptyHome.emplace(QDir::tempPath() + QStringLiteral("/pelox-empty-XXXXXX"));
        if (!emptyHome->isValid()) {
            std::cerr << "pelox: " << home.why << '\n';
            return 1;
        }
        platform::changeFolder(window::bytesOfText(QDir::toNativeSeparators(emptyHome->path())));
    }
    window::Pelox window;
    window.load();
    window.show();
    window::watchEnds(window); // an end asked for during start-up is taken now
    if (home.empty)
        window.tellUser(home.why + "\nPelox opens empty, and keeps nothing of this run.");
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    app::attachParentConsole(); // on Windows the help and the check reach the console started in
    const platform::Utf8Console console;
    start::CommandLine line;
    try {
        line = start::parseCommandLine(platform::programArguments(argc, argv));
    } catch (const start::UsageError& error) {
        std::cerr << "pelox: " << error.what() << '\n' << start::usageText();
        return 2;
    }
    switch (line.mode) {
    case start::CommandLine::Mode::Help:
        std::cout << start::helpText();
        return 0;
    case start::CommandLine::Mode::Version:
        std::cout << start::versionText();
        return 0;
    case start::CommandLine::Mode::Check:
        return static_cast<int>(textfiles::checkModelFiles(line.files, std::cout, std::cerr));
    case start::CommandLine::Mode::Window:
        break;
    }

    // Before any thread starts, so that a signal is only ever noted; from here on TERM, INT and
    // HUP close the window as its close button does, once it is up.
    try {
        platform::noteEndRequests();
    } catch (const platform::PlatformError& error) {
        std::cerr << "pelox: " << error.what() << '\n'; // the window runs all the same
    }
    try {
        const WindowHome home = enterFolderToStartIn(line);
        int qtArgc = 1; // Qt reads none of the arguments: they were ours
        QApplication application(qtArgc, argv);
        return runWindow(home);
    } catch (...) {
        // a folder named by --home that cannot be used, or one the controls cannot even open
        std::cerr << "pelox: " << reasonOfCaught("pelox", "start-up") << '\n';
        return 1;
    }
}
