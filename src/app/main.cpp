// pelox: reads its command line, enters the folder it starts in, then opens the window there.
#include "app/console.h"
#include "error/error.h"
#include "error/programming_error.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "start/command_line.h"
#include "start/start_error.h"
#include "start/start_folder.h"
#include "textfiles/model_check.h"
#include "window/byte_text.h"
#include "window/pelox_window.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace pelox;

// Makes the user's own home on first use, finishing a seed that stopped half-way, and enters
// it. Returns why it could not: the window then opens with nothing and says so.
std::optional<std::string> enterUsersOwnHome(const std::string& folder,
                                             const start::Installation& installation) {
    try {
        if (!start::isSeeded(folder))
            start::seedUsersHome(folder, installation);
        start::enterStartFolder(folder);
        return std::nullopt;
    } catch (const start::StartError& error) {
        return error.what();
    }
}

// Enters the folder the window starts in; a folder named by --home that cannot be used throws
// StartError. Returns why the user's own home could not be made, if it could not.
std::optional<std::string> enterFolderToStartIn(const start::CommandLine& line) {
    const std::optional<start::Installation> installation =
        start::installationOf(platform::programFolder());
    start::StartFolder folder;
    try {
        folder = start::chooseStartFolder(line.home, platform::currentFolder(), installation,
                                          start::Environment::current());
    } catch (const start::StartError& error) {
        return error.what(); // the user's own home has no name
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
    return std::nullopt;
}

// The window, in the current folder; with a trouble to tell, in an empty folder of its own
// that goes when the window does, so nothing is written anywhere else.
int runWindow(const std::optional<std::string>& trouble) {
    std::optional<QTemporaryDir> emptyHome;
    if (trouble) {
        emptyHome.emplace(QDir::tempPath() + QStringLiteral("/pelox-empty-XXXXXX"));
        if (!emptyHome->isValid()) {
            std::cerr << "pelox: " << *trouble << '\n';
            return 1;
        }
        platform::changeFolder(window::bytesOfText(QDir::toNativeSeparators(emptyHome->path())));
    }
    window::Pelox window;
    window.load();
    window.show();
    if (trouble)
        window.tellUser(*trouble + "\nPelox opens empty, and keeps nothing of this run.");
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
        return textfiles::checkModelFiles(line.files, std::cerr);
    case start::CommandLine::Mode::Window:
        break;
    }

    try {
        const std::optional<std::string> trouble = enterFolderToStartIn(line);
        int qtArgc = 1; // Qt reads none of the arguments: they were ours
        QApplication application(qtArgc, argv);
        return runWindow(trouble);
    } catch (const Error& error) {
        // a folder named by --home that cannot be used, or one the controls cannot even open
        std::cerr << "pelox: " << error.what() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "pelox: out of memory\n";
        return 1;
    } catch (...) {
        reportProgrammingError("pelox", "start-up");
        return 1;
    }
}
