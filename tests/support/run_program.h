#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pelox::test {

struct ProgramRun {
    int status = -1;    // exit status; 128 + the signal when killed by one
    std::string output; // standard output and standard error together
};

// Runs program with arguments in folder, the environment extended by (or overriding with)
// environment, and waits for it; killed after timeoutSeconds. meanwhile, when given, runs on a
// thread of its own once the program has started, with its process id.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder,
                      const std::vector<std::pair<std::string, std::string>>& environment = {},
                      int timeoutSeconds = 30,
                      const std::function<void(long processId)>& meanwhile = {});

// Polls for a file that another process is about to write; false when it has not appeared
// within timeoutSeconds.
bool waitForFile(const std::string& path, double timeoutSeconds = 10);

// A copy of the program at from, executable, at to.
void copyProgram(const std::string& from, const std::string& to);

// The fields of a record written by record_args: working folder, PELOX_TMP, then the arguments.
struct Record {
    std::string workingFolder;
    std::string peloxTmp; // "PELOX_TMP=..." or "no PELOX_TMP"
    std::vector<std::string> arguments;
};
Record readRecord(const std::string& path);

} // namespace pelox::test
