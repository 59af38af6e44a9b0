#include "start/start_folder.h"

#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/home_lock.h"
#include "platform/names.h"
#include "platform/platform_error.h"
#include "platform/process.h"
#include "platform/small_file.h"
#include "platform/texts.h"
#include "start/start_error.h"
#include "textfiles/home_file.h"
#include "textfiles/model_file.h"

#include <chrono>
#include <memory>
#include <thread>

namespace pelox::start {
namespace {

bool isAbsolute(const std::optional<std::string>& path) {
    return path && platform::isAbsolutePath(*path);
}

// Whether the pelox.ini of folder names another folder as home; a relative name is taken from
// folder, as start-up takes it. A line naming no folder leaves start-up where it is.
bool namesAnotherHome(const std::string& folder, const std::string& homeFile) {
    const textfiles::HomeFileFields fields = textfiles::readHomeFile(homeFile);
    if (!fields.homeLine)
        return false;
    std::string named = textfiles::homeFolderOf(*fields.homeLine);
    if (!named.empty() && !platform::isAbsolutePath(named))
        named = platform::joinPath(folder, named);
    // The isFolder test comes first, so canonicalFolder is asked only about a name that is a
    // folder. Canonical forms are compared so that another spelling of folder itself does not
    // count as another home.
    return platform::isFolder(named) &&
           platform::canonicalFolder(named) != platform::canonicalFolder(folder);
}

// Far more than the comments any model opens with: a file whose head holds no keyword is of
// another kind.
constexpr std::size_t ModelHeadSize = 64 * 1024;

// A file named like a model that reads as one; a binary 3D model shares the extension.
bool isModelFile(const std::string& path) {
    try {
        return textfiles::readsAsModel(platform::readFileHead(path, ModelHeadSize));
    } catch (const platform::PlatformError&) {
        return false; // nothing Pelox could read as a model: not one of its files
    }
}

// A seed takes well under a second; one that holds its lock this long is stuck, and this start
// goes on without the home.
constexpr std::chrono::seconds SeedWait{60};
constexpr std::chrono::milliseconds SeedPoll{50};

// The lock of the folder that holds the user's own home: one start seeds at a time, and one
// that finds it held waits. A folder that cannot hold a lock at all (read-only, a file system
// without locks) gets none, and the seed goes on without it as any single start does. Throws
// StartError when the other start takes too long.
std::unique_ptr<platform::HomeLock> lockSeeding(const std::string& home) {
    const std::string parent = platform::folderOf(home);
    const auto until = std::chrono::steady_clock::now() + SeedWait;
    for (;;) {
        std::unique_ptr<platform::HomeLock> lock;
        try {
            lock = std::make_unique<platform::HomeLock>(parent.empty() ? "." : parent);
        } catch (const platform::PlatformError&) {
            return nullptr; // no lock to be had here, by this start or another
        }
        if (lock->held())
            return lock;
        if (std::chrono::steady_clock::now() >= until)
            throw StartError("cannot make your Pelox home " + home +
                             ": another start of Pelox has been making it for a minute");
        std::this_thread::sleep_for(SeedPoll);
    }
}

} // namespace

std::optional<Installation> installationOf(const std::string& programFolder) {
    Installation installation{platform::joinPath(programFolder, ExamplesFromProgram),
                              platform::joinPath(programFolder, HelpersFromProgram)};
    if (!platform::isFolder(installation.examples))
        return std::nullopt;
    // a copy of the program without the setup's mark beside it is a portable one
    if (*InstalledMarkName != '\0' &&
        !platform::isFile(platform::joinPath(programFolder, InstalledMarkName)))
        return std::nullopt;
    return installation;
}

bool isPeloxHome(const std::string& folder) {
    try {
        const platform::FolderListing listing = platform::listFolder(
            folder, platform::Pattern(std::string("*") + textfiles::ModelExtension));
        for (const std::string& file : listing.files)
            if (isModelFile(platform::joinPath(folder, file)))
                return true;
        for (const std::string& subfolder : listing.subfolders)
            if (platform::equalsNoCase(subfolder, textfiles::MineFolderName))
                return true;
        const std::optional<std::string> homeFile =
            platform::findNameNoCase(folder, textfiles::HomeFileName);
        return homeFile && namesAnotherHome(folder, platform::joinPath(folder, *homeFile));
    } catch (const Error&) {
        // a folder that cannot be read holds nothing Pelox could use: the user's own home serves
        return false;
    }
}

Environment Environment::current() {
    return {platform::environmentVariable(platform::UsersData.variable),
            platform::environmentVariable("HOME")};
}

std::string usersOwnHome(const Environment& environment) {
    const platform::UsersDataFolder& data = platform::UsersData;
    if (isAbsolute(environment.dataHome))
        return platform::joinPath(*environment.dataHome, data.name);
    const std::string variable = data.variable;
    if (*data.belowHome == '\0')
        throw StartError("no home folder of yours to make Pelox's in: " + variable +
                         " names no absolute folder");
    if (isAbsolute(environment.home))
        return platform::joinPath(platform::joinPath(*environment.home, data.belowHome), data.name);
    throw StartError("no home folder of yours to make Pelox's in: neither " + variable +
                     " nor HOME names an absolute folder");
}

StartFolder chooseStartFolder(const std::optional<std::string>& named,
                              const std::string& currentFolder,
                              const std::optional<Installation>& installation,
                              const Environment& environment) {
    if (named)
        return {StartFolder::Kind::Named, *named};
    // Without an installation there are no examples to seed from, so the current folder is taken
    // unexamined. usersOwnHome is called only past this point, so a missing HOME does no harm to
    // the other two choices.
    if (!installation || isPeloxHome(currentFolder))
        return {StartFolder::Kind::Current, currentFolder};
    return {StartFolder::Kind::UsersOwn, usersOwnHome(environment)};
}

bool isSeeded(const std::string& folder) {
    if (!platform::isFolder(folder))
        return false;
    try {
        const std::optional<std::string> homeFile =
            platform::findNameNoCase(folder, textfiles::HomeFileName);
        // The name alone is not enough: a folder called pelox.ini does not count as the file.
        return homeFile && platform::isFile(platform::joinPath(folder, *homeFile));
    } catch (const platform::PlatformError&) {
        return false; // the seed is run, and says what is wrong with the folder
    }
}

void seedUsersHome(const std::string& folder, const Installation& installation) {
    const std::string script = platform::joinPath(installation.helpers, SeedScriptName);
    int status = 0;
    try {
        platform::makeOwnFolders(folder);
        const std::unique_ptr<platform::HomeLock> lock = lockSeeding(folder);
        if (isSeeded(folder))
            return; // by the start that held the lock
        status = platform::runAndWait(script, {folder, installation.examples});
    } catch (const platform::PlatformError& error) {
        throw StartError("cannot make your Pelox home " + folder + ": " + error.what());
    }
    if (status != 0)
        throw StartError("cannot make your Pelox home " + folder + ": " + SeedScriptName +
                         " ended with status " + std::to_string(status));
    if (!isSeeded(folder))
        throw StartError("cannot make your Pelox home " + folder + ": the seed wrote no " +
                         textfiles::HomeFileName);
}

void enterStartFolder(const std::string& folder) {
    if (platform::isFile(folder))
        throw StartError(folder + " is a file, not a folder");
    if (!platform::isFolder(folder))
        throw StartError("no such folder " + folder);
    try {
        // The list is thrown away; the call is made for its exception when the folder cannot be
        // read. It comes before changeFolder, so a refused folder leaves the current one
        // unchanged.
        platform::listFiles(folder, platform::Pattern("*"));
    } catch (const platform::PlatformError& error) {
        throw StartError(error.what());
    }
    try {
        platform::changeFolder(folder);
    } catch (const platform::PlatformError&) {
        // a folder that can be read: what is missing is the right to enter it
        throw StartError("cannot enter the folder " + folder + ": permission denied");
    }
}

} // namespace pelox::start
