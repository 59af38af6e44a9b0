#pragma once

#include <optional>
#include <string>

// The folder Pelox starts in. Run from its build tree or from a folder of its own (portable
// use), Pelox keeps the rule that the folder it starts in is home. Installed, it leaves alone a
// folder that is not a Pelox home and starts in a home of the user's own instead.
namespace pelox::start {

// Where the installed helpers and examples lie, relative to the program's folder: the same
// for any install prefix.
inline constexpr const char* ExamplesFromProgram = PELOX_EXAMPLES_FROM_PROGRAM;
inline constexpr const char* HelpersFromProgram = PELOX_HELPERS_FROM_PROGRAM;
inline constexpr const char* SeedScriptName = PELOX_SEED_SCRIPT;
// Where the Windows setup lays it beside the program, which the portable zip does not hold;
// empty where being installed needs no mark.
inline constexpr const char* InstalledMarkName = PELOX_INSTALLED_MARK;

struct Installation {
    std::string examples; // the model files, the seeded settings and the demo
    std::string helpers;  // the seed script and its settings writer
};

// Pelox is installed when its own folder is the bin of a prefix holding share/pelox/examples,
// as cmake --install and the package lay it out; on Windows when the setup laid its mark
// beside the program and the examples in its folder examples.
std::optional<Installation> installationOf(const std::string& programFolder);

// A folder holding a model file (one whose head reads as a model, not a name alone), a folder
// mine or a pelox.ini that names another folder as home, names matched without regard to case.
// A folder that cannot be read is none.
bool isPeloxHome(const std::string& folder);

// What the user's own home is made of, as the environment gives it.
struct Environment {
    std::optional<std::string> dataHome; // XDG_DATA_HOME; APPDATA on Windows (platform::UsersData)
    std::optional<std::string> home;     // HOME
    static Environment current();
};

// $XDG_DATA_HOME/pelox, with the XDG rule: a relative or empty XDG_DATA_HOME is ignored for
// ~/.local/share; %APPDATA%\Pelox on Windows. Throws StartError when no absolute folder is named.
std::string usersOwnHome(const Environment& environment);

struct StartFolder {
    enum class Kind {
        Named,   // --home
        Current, // the folder Pelox was started in
        UsersOwn // the user's own home of an installed Pelox: seeded on first use
    };
    Kind kind = Kind::Current;
    std::string folder;
};

// Throws StartError when the user's own home is wanted and has no name.
StartFolder chooseStartFolder(const std::optional<std::string>& named,
                              const std::string& currentFolder,
                              const std::optional<Installation>& installation,
                              const Environment& environment);

// A home seeded in full: its pelox.ini is what the seed writes last.
bool isSeeded(const std::string& folder);

// Makes and seeds the user's own home with the installed examples, or finishes a seed that
// stopped half-way, through the installed seed script, adding only what is missing. One start
// seeds at a time, under a lock in the folder that holds the home: another start waits for it
// and then finds the home seeded. Throws StartError saying why not.
void seedUsersHome(const std::string& folder, const Installation& installation);

// Changes to folder, which must be one that can be entered and listed. Throws StartError with
// the line to say: a file, a missing folder, a folder without the rights.
void enterStartFolder(const std::string& folder);

} // namespace pelox::start
