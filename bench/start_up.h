#pragma once

#include <string>

// Start-up measured in a process of its own, from the first widget made to the ROM list painted,
// with the most memory the process held: the program's window on a home whose ROM folder is
// the big one, and its floor, a QListView showing one scan of that folder.
namespace pelox::bench {

struct StartUpRun {
    double milliseconds = 0;
    double peakMegabytes = 0; // the process's most resident memory, Qt's own included
    bool ok = false;
};

// Runs this program again as the child below and reads what it measured.
StartUpRun measureStartUp(bool floor, const std::string& folder);

// The child: when the arguments ask for one, measures, prints and exits; else returns.
void runStartUpChildIfAsked(int argc, char** argv);

} // namespace pelox::bench
