/*
 * Searches PATH for a program and, at the end of a watched run, adds the caller's last words,
 * finishes both outputs and reports what each dropped.
 */
#include "platform/process.h"

#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/internal.h"
#include "platform/own_output.h"

#include <utility>

namespace pelox::platform {

std::string findOnPath(const std::vector<std::string>& names) {
    const std::optional<std::string> path = environmentVariable("PATH");
    if (!path)
        return {};
    const std::string& folders = *path;
    std::size_t start = 0;
    // With ':' as separator, "/a:/b" (size 5) moves start through 0, 3 and 6, which ends the loop.
    // A trailing separator leaves start equal to the size, where substr still gives an empty
    // folder instead of throwing.
    while (start <= folders.size()) {
        std::size_t end = folders.find(PathListSeparator, start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        // "." or "roms" would find a program wherever the caller happens to be
        if (isAbsolutePath(folder)) {
            for (const std::string& name : names) {
                const std::string candidate = joinPath(folder, name);
                if (isPlainName(name) && isExecutableFile(candidate))
                    return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

void finishOwnOutputs(const RunWatch& watch, OwnOutput& output, OwnOutput& error) {
    // Put before the loop finishes error, so these words follow the program's own.
    if (watch.lastWords)
        error.put(watch.lastWords());
    for (const auto& [own, stream] :
         {std::pair{&output, OutputStream::Output}, std::pair{&error, OutputStream::Error}}) {
        // Finished even when watch.dropped is empty; only the report depends on it.
        const std::size_t dropped = own->finish();
        if (dropped > 0 && watch.dropped)
            watch.dropped(stream, dropped);
    }
}

} // namespace pelox::platform
