#pragma once

#include <string>

// What differs between the platforms in the texts the front end writes and shows.
namespace pelox::platform {

// '\\' on Windows, '/' elsewhere: the platform's CMakeLists gives its code.
inline constexpr char PathSeparator = PELOX_PATH_SEPARATOR;

// Shown in the temporary folder box at every start and written to the launch command file. A
// folder of the user's own: "pelox" in XDG_RUNTIME_DIR when that is the user's folder, else
// "peloxtmp-" and the user's number in TMPDIR or /tmp; "peloxtmp" in the user's temporary
// folder on Windows.
std::string temporaryFolderText();

// The launcher's file name in the home folder.
std::string launcherFileName();

// Where a user's own application data lives: the environment variable that names its folder,
// the folder below HOME that stands for it when the variable names none (empty: nothing does),
// the name of Pelox's folder in it, and how the help writes that. XDG's data home elsewhere; on
// Windows the user's roaming application data.
struct UsersDataFolder {
    const char* variable;
    const char* belowHome;
    const char* name;
    const char* shown;
};
extern const UsersDataFolder UsersData;

// The text that selects a folder's volume in the drive list: the drive letter and colon where
// there are drive letters, the whole folder elsewhere (two characters name no volume there).
std::string driveTextOf(const std::string& folder);

// What the user is told to do for a program that the package names holds: "install the Debian
// package NAME" on Linux; nothing on Windows, which has no such packages.
std::string installAdvice(const std::string& package);

} // namespace pelox::platform
