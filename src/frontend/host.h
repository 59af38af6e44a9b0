#pragma once

#include <string>

namespace pelox::frontend {

// What the front end needs from the window that hosts it.
class Host {
public:
    virtual ~Host() = default;

    // A message the user must see now: the window shows a message box and says it on standard
    // error.
    virtual void tellUser(const std::string& message) = 0;

    enum class ChangedFileAnswer { SaveOver, Keep };

    // A save met the file at path changed by another program since Pelox read it: the user
    // chooses whether the window's settings go over it or the file stays as the other program
    // left it. Waits for the answer; a host that cannot ask keeps the file.
    virtual ChangedFileAnswer askAboutChangedFile(const std::string& path) = 0;

    // The same in a message box alone, for what standard error has been told already.
    virtual void showUser(const std::string& message) = 0;

    // Reads the launcher's report channel without blocking the window, and tells the user what
    // it says unless the emulator runs; closes it at its end.
    virtual void watchLaunch(int reportChannel) = 0;

    // Ends the program at once: the window closes without its closing handlers running.
    virtual void endProgram() = 0;
};

} // namespace pelox::frontend
