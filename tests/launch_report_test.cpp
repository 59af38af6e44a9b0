#include "launchfile/launch_report.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace pelox::test {
namespace {

using launchfile::CutMark;
using launchfile::LaunchWord;
using launchfile::ReportLimit;
using launchfile::reportMessage;
using launchfile::reportText;

// What the launcher sends reads back as what the user is told; no report is longer than the
// limit, and one cut says so.
TEST(LaunchReport, ReadsBackAsTheUserIsToldIt) {
    struct Case {
        LaunchWord word;
        std::string reason;
        std::optional<std::string> told;
    };
    const Case cases[] = {
        {LaunchWord::Running, "", std::nullopt},
        {LaunchWord::NothingRun, "no ROM file x.gb in /roms",
         "cannot launch: no ROM file x.gb in /roms"},
        {LaunchWord::EndedAtOnce,
         "mgba ended at once with code 1. Its last lines:\nCould not run\n",
         "launched, but mgba ended at once with code 1. Its last lines:\nCould not run"},
        // control bytes and what is no UTF-8 escaped, line ends and real UTF-8 kept
        {LaunchWord::NothingRun, "a\x1b[31m\tb\r\n\xff\xc3\xa9t\xc3\xa9\x7f",
         "cannot launch: a\\x1B[31m\\x09b\\x0D\n\\xFFété\\x7F"},
    };
    for (const Case& c : cases) {
        const std::string sent = reportText(c.word, c.reason);
        EXPECT_EQ(reportMessage(sent, false), c.told) << sent;
    }

    // a reason too long is cut within the limit, never inside a UTF-8 sequence
    const std::string sent = reportText(LaunchWord::EndedAtOnce, std::string(5000, '\xe9') + "é");
    EXPECT_LE(sent.size(), ReportLimit);
    EXPECT_TRUE(sent.ends_with(CutMark));
    const std::string wide = reportText(LaunchWord::NothingRun,
                                        std::string(3000, 'x') + "ééééé" + std::string(2000, 'y'));
    EXPECT_LE(wide.size(), ReportLimit);
    EXPECT_EQ(reportMessage(wide, false)->find("\\x"), std::string::npos);
}

TEST(LaunchReport, SaysWhatNoWordOrACutReportMeans) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "the launcher ended without saying why"},
        {"running\nand more", "cannot launch: the launcher said running\nand more"},
        {"garbage\x01", "cannot launch: the launcher said garbage\\x01"},
        {"nothing run", "cannot launch: "},
    };
    for (const auto& [received, told] : cases)
        EXPECT_EQ(reportMessage(received, false), told) << received;
    EXPECT_EQ(reportMessage("running\n", true), "cannot launch: the launcher said running [cut]");
    EXPECT_EQ(reportMessage("nothing run\nxxx", true), "cannot launch: xxx [cut]");
}

} // namespace
} // namespace pelox::test
