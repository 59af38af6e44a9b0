#pragma once

#include "launchfile/command_file.h"
#include "platform/private_files.h"

#include <string>
#include <vector>

namespace pelox::vaskit {

using launchfile::CommandFile;

// What the launcher runs, and where.
struct RunPlan {
    std::string program; // absolute
    std::vector<std::string> arguments;
    std::string workingFolder;
    std::string runFolder; // made for %RUNDIR% in the temporary folder; empty when none was
};

// Removes the folder made for %RUNDIR% when it goes (once the emulator has ended, or when the
// launch stopped before anything ran), unless kept. Best effort: one left behind goes by the age
// rule.
class RunFolderRemoval {
public:
    RunFolderRemoval(const platform::PrivateFolder* in, const std::string& folder)
        : in_(in), folder_(folder) {}
    ~RunFolderRemoval();
    RunFolderRemoval(const RunFolderRemoval&) = delete;
    RunFolderRemoval& operator=(const RunFolderRemoval&) = delete;
    void keep() { in_ = nullptr; }

private:
    const platform::PrivateFolder* in_;
    const std::string& folder_;
};

// A folder of pelox.cmd as an absolute path: relative ones are taken from the home folder (line
// 2), as the front end working there meant them; a relative home from currentFolder.
std::string absoluteFolder(const CommandFile& file, const std::string& path,
                           const std::string& currentFolder);

// Resolves the emulator and the ROM, splits and fills the options and adds the ROM by command
// mode. Throws Failure when any of it cannot be done.
// %RUNDIR% makes its folder inside tempFolder, the user's own temporary folder (none: refused).
RunPlan planRun(const CommandFile& file, const std::string& currentFolder,
                const platform::PrivateFolder* tempFolder = nullptr);

} // namespace pelox::vaskit
