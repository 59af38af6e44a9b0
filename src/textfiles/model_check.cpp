/*
 * Loads the listed model files one after another, has the model reader parse each loaded text, and
 * prints what it found. A file that cannot be loaded is named on err and skipped. For the others,
 * only the faults and warnings are used; the filled model is dropped at the end of its turn.
 * Counters kept across the loop feed the closing line and the returned status.
 */
#include "textfiles/model_check.h"

#include "textfiles/field_reader.h"
#include "textfiles/file_error.h"
#include "textfiles/model_file.h"

#include <memory>

namespace pelox::textfiles {
namespace {

// "1 fault", "2 faults"
std::string counted(std::size_t n, const std::string& one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

std::string closingLine(std::size_t checked, std::size_t faults, std::size_t faultyFiles,
                        std::size_t warnings, std::size_t unread) {
    std::string line = counted(checked, "model") + " checked: ";
    line += faults == 0 ? std::string("no faults")
                        : counted(faults, "fault") + " in " + counted(faultyFiles, "file");
    if (warnings != 0)
        line += ", " + counted(warnings, "warning");
    if (unread != 0)
        line += "; " + counted(unread, "file") + " not read";
    return line;
}

} // namespace

CheckStatus checkModelFiles(const std::vector<std::string>& files, std::ostream& out,
                            std::ostream& err) {
    std::size_t checked = 0;
    std::size_t faults = 0;
    std::size_t faultyFiles = 0;
    std::size_t warnings = 0;
    std::size_t unread = 0;
    for (const std::string& file : files) {
        std::string content;
        try {
            content = readTextFile(file);
        } catch (const FileError& error) {
            err << "pelox: " << error.what() << '\n';
            ++unread;
            continue;
        }
        // Counted only once the text is loaded, so no file is both checked and unread: two
        // fault-free files and a missing one end as "2 models checked: no faults; 1 file not
        // read".
        ++checked;
        // tables of its own: nothing from another file shows in its faults
        const auto model = std::make_unique<EmulatorModel>();
        const ModelReadResult result = readModelText(std::move(content), file, *model);
        // in line order, a warning after a fault of the same line
        const std::vector<std::string> faultLines = result.faultLines();
        const std::vector<std::string> warningLines = result.warningLines();
        std::size_t f = 0;
        std::size_t w = 0;
        while (f < faultLines.size() || w < warningLines.size()) {
            // Merges two lists the reader has already sorted by line; the printed lines share
            // their indexes. Faults on 3 and 9 with warnings on 3 and 5 come out as fault 3,
            // warning 3, warning 5, fault 9. The size tests come first so that neither list is
            // indexed past its end.
            const bool faultFirst =
                w == warningLines.size() ||
                (f < faultLines.size() && result.faults[f].line <= result.warnings[w].line);
            out << (faultFirst ? faultLines[f++] : warningLines[w++]) << '\n';
        }
        faults += result.faults.size();
        warnings += result.warnings.size();
        if (!result.faults.empty())
            ++faultyFiles;
    }
    out << closingLine(checked, faults, faultyFiles, warnings, unread) << '\n';
    out.flush();
    // An unread file outranks faults found in the others.
    if (unread != 0)
        return CheckStatus::Unreadable;
    return faults != 0 ? CheckStatus::Faults : CheckStatus::Clean;
}

} // namespace pelox::textfiles
