#pragma once

#include <string>
#include <vector>

// Start-up measured as the user meets it, from the program started to its ROM list painted, with
// the most memory the process held: the program's window on a home whose ROM folder is the big
// one, and its floor, a QListView showing one scan of that folder, each in a process of its own
// (this one, run again).
namespace pelox::bench {

struct StartUpRun {
    double milliseconds = 0;
    double peakMegabytes = 0; // the process's most resident memory, Qt's own included
    bool ok = false;
};

// The most resident memory this process has held, read from /proc.
double peakMegabytes();

// This program run again with arguments that ask it for one of its child's parts: what it
// printed, whether it ended well, and when it was started (the monotonic clock, in ms).
struct ChildRun {
    std::string output;
    bool ok = false;
    double startedMs = 0;
};
ChildRun runAgain(std::vector<std::string> arguments);

// Runs this program again as the child below and reads what it measured.
StartUpRun measureStartUp(bool floor, const std::string& folder);

// The child: when the arguments ask for one, measures, prints and exits; else returns. It is
// called first thing in main, so that it starts as a program of its own would.
void runStartUpChildIfAsked(int argc, char** argv);

} // namespace pelox::bench
