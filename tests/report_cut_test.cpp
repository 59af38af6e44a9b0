// Where a text meets its bound: the launcher's report to the window, and the emulator's last
// lines that the launcher keeps for it.
#include "launchfile/launch_report.h"
#include "vaskit/emulator_end.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pelox::test {
namespace {

using launchfile::CutMark;
using launchfile::LaunchWord;
using launchfile::ReportLimit;
using launchfile::reportMessage;
using launchfile::reportText;

// A character of 2, 3 and 4 bytes, each straddling the cut by every number of its bytes: the
// user never sees a piece of it, whichever side cut the report.
TEST(ReportCut, NeverSplitsACharacter) {
    const std::string word = "nothing run\n";
    for (const std::string character : {"é", "€", "𝄞"}) {
        for (std::size_t inside = 1; inside < character.size(); ++inside) {
            SCOPED_TRACE(character + " with " + std::to_string(inside) + " bytes inside");
            // the launcher's cut: the reason's room ends inside the character
            const std::size_t room = ReportLimit - word.size() - CutMark.size();
            const std::string reason =
                std::string(room - inside, 'x') + character + std::string(100, 't');
            const std::string sent = reportText(LaunchWord::NothingRun, reason);
            // compared by their ends: a failure prints no 4 KiB of x
            EXPECT_EQ(sent.size(), word.size() + room - inside + CutMark.size());
            EXPECT_TRUE(sent.ends_with("xxx" + std::string(CutMark)));
            EXPECT_EQ(reportMessage(sent, false)->find("\\x"), std::string::npos);

            // the window's cut: it stops reading at the limit inside the character
            const std::string received =
                (word + std::string(ReportLimit - word.size() - inside, 'y') + character)
                    .substr(0, ReportLimit);
            const std::string told = reportMessage(received, true).value_or("");
            EXPECT_EQ(told.size(), std::string("cannot launch: ").size() + ReportLimit -
                                       word.size() - inside + CutMark.size());
            EXPECT_TRUE(told.ends_with("yyy" + std::string(CutMark)));
        }
    }
    // bytes that were never UTF-8 stay escaped, cut or not
    EXPECT_EQ(reportMessage(word + "ab\xff", true), "cannot launch: ab\\xFF [cut]");
    EXPECT_EQ(reportMessage(word + "ab\xc3\xa9", true), "cannot launch: abé [cut]");
}

// The last lines kept of one output, bound to 16 bytes here: a line whose start was dropped is
// left out where a whole line follows it, however the reads fell.
TEST(ReportCut, KeptLinesKnowWhenTheirStartWasDropped) {
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        std::string shown;
    };
    const Case cases[] = {
        {"one read within the bound", {"one\ntwo\n"}, "one\ntwo\n"},
        {"one read of the bound exactly", {"0123456789\nabcd\n"}, "0123456789\nabcd\n"},
        {"one read past the bound", {"XX0123456789\nabcd\n"}, "abcd\n"},
        {"one read past the bound, cut at a line end",
         {"XX\n0123456789\nabcd\n"},
         "0123456789\nabcd\n"},
        {"a read of the bound after a line cut short", {"ab", "0123456789\nabcd\n"}, "abcd\n"},
        {"a read of the bound after a whole line",
         {"ab\n", "0123456789\nabcd\n"},
         "0123456789\nabcd\n"},
        {"small reads past the bound", {"0123456789\n", "abcdefghij\n"}, "abcdefghij\n"},
        {"small reads past the bound, cut at a line end",
         {"01234\n", "abcdefghijklmno\n"},
         "abcdefghijklmno\n"},
        {"a line longer than the bound, nothing whole after it",
         {"XXXXabcdefghijklmnop"},
         "abcdefghijklmnop"},
    };
    for (const Case& c : cases) {
        vaskit::LastLines lines(16);
        for (const std::string& read : c.reads)
            lines.add(platform::OutputStream::Output, read);
        EXPECT_EQ(lines.text(100), c.shown) << c.what;
    }
}

} // namespace
} // namespace pelox::test
