/*
 * Times one piece of name work in a process of its own and brings the figures back.
 * measureNameWork runs the program again with the flag, the work's number and the names; there
 * runNameChildIfAsked does the work once, prints milliseconds and peak megabytes, and puts into
 * its exit status whether the answer was right.
 */
#include "lookup_runs.h"

#include "floors.h"
#include "launchfile/rom_listing.h"
#include "launchfile/rom_lookup.h"
#include "launchfile/short_name.h"
#include "start_up.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pelox::bench {
namespace {

constexpr const char* Flag = "--name-work";
const std::vector<std::string> Extensions = {"ROM", "ZIP"};

// What the floor tests a name for: the short name's head (before its "~") and extension.
bool floorWork(const std::string& folder, const std::string& shortName) {
    // "SUPERM~1.ROM" gives the head "SUPERM" and the extension "ROM"; without a "~" the whole name
    // is the head, as rfind then gives npos.
    const std::string head = shortName.substr(0, shortName.rfind('~'));
    const std::string extension = shortName.substr(shortName.rfind('.') + 1);
    return floor::countHeadAndExtension(folder, head.c_str(), extension.c_str()) > 0;
}

} // namespace

StartUpRun measureNameWork(NameWork work, const std::string& folder, const std::string& chosen,
                           const std::string& shortName) {
    const ChildRun child =
        runAgain({Flag, std::to_string(static_cast<int>(work)), folder, chosen, shortName});
    StartUpRun run;
    // Both numbers must have been printed, so a child that died early doesn't pass as a run of 0
    // ms.
    if (std::sscanf(child.output.c_str(), "%lf %lf", &run.milliseconds, &run.peakMegabytes) == 2)
        run.ok = child.ok;
    return run;
}

void runNameChildIfAsked(int argc, char** argv) {
    // The program's own path and the five arguments of measureNameWork, in the same order.
    if (argc != 6 || std::strcmp(argv[1], Flag) != 0)
        return;
    const auto work = static_cast<NameWork>(std::atoi(argv[2]));
    const std::string folder = argv[3], chosen = argv[4], shortName = argv[5];
    const auto start = std::chrono::steady_clock::now();
    bool right = false;
    switch (work) {
    case NameWork::Floor:
        right = floorWork(folder, shortName);
        break;
    case NameWork::Lookup: {
        const auto found = launchfile::lookUpRom(shortName, folder, false, Extensions);
        right = found && found->name == chosen;
        break;
    }
    case NameWork::Count:
        right = launchfile::shortFileName(folder, Extensions, launchfile::fileRomEntry(chosen)) ==
                shortName;
        break;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.4f %.4f\n", ms, peakMegabytes());
    std::fflush(stdout);
    // _Exit flushes no stdio buffers, so the fflush before it is what gets the line to the parent.
    std::_Exit(right ? 0 : 1);
}

} // namespace pelox::bench
