#pragma once

#include "start_up.h"

#include <string>

// The launcher's lookup and GO's count of a short name as the launcher and GO meet them: each in
// a process of its own (this program run again), timed there and with the most memory that
// process held, beside their floor, one readdir that tests each name for the short name's head
// and extension in a process of the same kind.
namespace pelox::bench {

enum class NameWork {
    Floor,  // the readdir that tests each name
    Lookup, // lookUpRom of the short name, which must find the chosen file
    Count,  // shortFileName of the chosen file, which must give the short name
};

// The time of the work alone, the process's start left out.
StartUpRun measureNameWork(NameWork work, const std::string& folder, const std::string& chosen,
                           const std::string& shortName);

// The child: when the arguments ask for one, measures, prints and exits; else returns.
void runNameChildIfAsked(int argc, char** argv);

} // namespace pelox::bench
