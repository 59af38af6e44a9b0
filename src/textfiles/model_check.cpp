/*
 * Checks a batch of model files one after another, printing the faults of each as it goes and
 * keeping the worst outcome as the returned status, so a file that cannot be read does not stop
 * the rest.
 */
#include "textfiles/model_check.h"

#include "platform/folders.h"
#include "textfiles/field_reader.h"
#include "textfiles/file_error.h"
#include "textfiles/model_file.h"

#include <algorithm>
#include <memory>

namespace pelox::textfiles {

int checkModelFiles(const std::vector<std::string>& files, std::ostream& err) {
    int status = 0;
    for (const std::string& file : files) {
        std::string content;
        try {
            content = readTextFile(file);
        } catch (const FileError&) {
            err << file << ": "
                << (platform::isFolder(file) ? "is a folder, not a model file"
                    : platform::isFile(file) ? "cannot be read"
                                             : "no such file")
                << '\n';
            status = 2;
            continue;
        }
        // tables of its own: nothing from another file shows in its faults
        const auto model = std::make_unique<EmulatorModel>();
        const ModelReadResult result = readModelText(std::move(content), file, *model);
        for (const std::string& line : result.faultLines())
            err << line << '\n';
        // The maximum keeps a 2 left by an earlier unreadable file: unreadable, then faulty, still
        // returns 2.
        if (!result.faults.empty())
            status = std::max(status, 1);
    }
    return status;
}

} // namespace pelox::textfiles
