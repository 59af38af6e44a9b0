// The faults of a model file, at their lines, as pelox --check says them; its exit codes.

#include "support/temp_folder.h"
#include "textfiles/emulator_model.h"
#include "textfiles/field_reader.h"
#include "textfiles/model_check.h"
#include "textfiles/model_file.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace pelox::textfiles;
using pelox::test::TempFolder;

namespace {

// The last line gets its ending too, and an empty list gives an empty text, which the case of the
// empty file relies on.
std::string crlfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The two sections every case needs, on lines 1 to 6.
std::vector<std::string> head(std::vector<std::string> more = {}) {
    std::vector<std::string> lines = {"-extentions", "1", "rom", "-emulator command", "emu", "1"};
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// The head and an option section, its count on line 8.
std::vector<std::string> withOptions(const std::string& count, std::vector<std::string> fields) {
    std::vector<std::string> lines = head({"-command line options", count});
    lines.insert(lines.end(), fields.begin(), fields.end());
    return lines;
}

// What a fault or warning must say and where. The line counts from 1, and the phrase may stand
// anywhere in the message, so a case pins only the words that matter to it.
struct Expected {
    int line;
    const char* phrase; // a part of the line said
};

struct Case {
    const char* what;
    std::vector<std::string> lines;
    // The number of faults is compared as well, so one fault too many fails a case, and an empty
    // list demands that nothing is reported.
    std::vector<Expected> faults; // all of them, in line order
};

// many(3, "e") gives e1, e2, e3. With 21 of them the longest, such as e21, have three characters,
// so they stay within the length the checker allows and the count is the one fault left.
std::vector<std::string> many(int n, const std::string& prefix) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i)
        lines.push_back(prefix + std::to_string(i));
    return lines;
}

// Options of the short kind: caption, a number, tip, switch. A list takes more lines, so the line
// numbers worked out from four lines an option hold for these only.
std::vector<std::string> plainOptions(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i)
        lines.insert(lines.end(), {"Option " + std::to_string(i), "0", "tip", "-o"});
    return lines;
}

std::vector<Case> cases() {
    std::vector<std::string> manyExtensions = {"-extentions", "21"};
    for (const std::string& e : many(21, "e"))
        manyExtensions.push_back(e);
    manyExtensions.insert(manyExtensions.end(), {"-emulator command", "emu", "1"});

    std::vector<std::string> bigList = {"Size", "0", "tip", "-list-", "t", "n", "51"};
    for (int j = 1; j <= 51; ++j)
        bigList.insert(bigList.end(), {"c" + std::to_string(j), "-c"});

    std::vector<std::string> lateList = plainOptions(30);
    lateList.insert(lateList.end(), {"Late", "0", "tip", "-list-", "t", "n", "1", "one", "-1"});

    return {
        // keywords
        {"a misspelt keyword",
         {"-extensions", "1", "rom", "-emulator command", "emu", "1"},
         {{1, "\"-extensions\" is no keyword, so the line is skipped as a comment; write "
              "-extentions alone on its line (the keyword is spelt so)"},
          {4, "comes before any -extentions section"}}},
        {"a keyword cut short",
         {"-extentions", "1", "rom", "-emulator", "emu", "1"},
         {{4, "write -emulator command alone on its line"}}},
        {"a keyword missing a letter",
         head({"-command line option", "1", "A", "0", "x", "-a"}),
         {{7, "write -command line options"}}},
        {"a keyword with a blank after it",
         {"-extentions ", "1", "rom", "-emulator command", "emu", "1"},
         {{1, "for the blanks around it"}, {4, "comes before any"}}},
        {"a heading like a keyword, beside the section it names",
         {"Extensions", "-extentions", "1", "rom", "-emulator command", "emu", "1"},
         {}},
        {"a section twice",
         head({"-extentions", "1", "bin"}),
         {{7, "a second -extentions section replaces the one on line 1; keep one"}}},
        {"no command section",
         {"-extentions", "1", "rom", "a comment"},
         {{4, "no -emulator command section"}}},
        {"an empty file", {}, {{1, "the file is empty"}}},
        {"a byte-order mark before a comment",
         {"\xEF\xBB\xBFModel file for RunEmu", "-extentions", "1", "rom", "-emulator command",
          "emu", "1"},
         {{1, "the file starts with a byte-order mark; save it without one"}}},
        {"a byte-order mark before the first keyword",
         {"\xEF\xBB\xBF-extentions", "1", "rom", "-emulator command", "emu", "1"},
         {{1, "the keyword \"-extentions\" on line 1 is not read and its section is lost; save "
              "it without one"},
          {4, "comes before any -extentions section"}}},

        // numbers, and the commas that move them
        {"a mode that is no number",
         {"-extentions", "1", "rom", "-emulator command", "emu", "one"},
         {{6, "\"one\" stands where the command mode, a number, is; write the mode"}}},
        {"a mode below 0",
         {"-extentions", "1", "rom", "-emulator command", "emu", "-1"},
         {{6, "below 0, and the launcher refuses it"}}},
        {"an extension count that is no number",
         {"-extentions", "three", "rom", "-emulator command", "emu", "1"},
         {{2, "where the extension count, a number, is"}, {4, "section of no extension"}}},
        {"a comma in a caption",
         withOptions("2", {"Sound, off", "0", "tip", "-nosound", "Full screen", "0", "tip", "-fs"}),
         {{9, "a comma splits this line into two fields or more, so every later field of the "
              "section moves one place: \"off\" on line 9 is read as the second line of option "
              "1, which must be a number; put the line in double quotes"}}},
        {"a comma in a switch, found at the next option",
         withOptions("2", {"Sound", "0", "tip", "-c mixer, 0", "Full screen", "0", "tip", "-fs"}),
         {{12, "\"Full screen\" on line 13 is read as the second line of option 2"}}},
        {"a comma whose moved fields fall in place by chance",
         // the list's eleven fields and the split one are read as three plain options
         withOptions("4", {"Screen, big", "0", "tip", "-list-", "t", "n", "2", "a", "-a", "b", "-b",
                           "Sound", "0", "tip", "-s", "Big", "0", "tip", "-big"}),
         {{9, "a comma splits this line"}}},
        {"a comma where it does no harm",
         {"-extentions", "2", "rom,bin", "-emulator command", "emu", "1"},
         {{3, "write one field a line"}}},
        {"a caption in double quotes keeps its comma",
         withOptions("1", {"\"Sound, off\"", "0", "tip", "-n"}),
         {}},
        {"a comment line where a caption is expected",
         withOptions("1", {"The sound", "Sound off", "0", "tip", "-n"}),
         {{10, "\"Sound off\" stands where the second line of option 1, a number, is, and the "
               "next line holds one; remove this line or the one above it"}}},
        {"a line missing above",
         withOptions("2", {"Sound", "0", "-n", "Full screen", "0", "tip", "-fs"}),
         {{14, "\"tip\" stands where the second line of option 2, a number, is; write 0 (a line "
               "too many or too few above"}}},

        // counts
        {"more extensions than Pelox keeps",
         manyExtensions,
         {{2, "the extension count 21 is more than the 20 Pelox keeps, so the last one is "
              "dropped; write at most 20 extensions"}}},
        {"more options than Pelox shows", withOptions("33", plainOptions(33)), {{8, "at most 32"}}},
        {"more choices than Pelox keeps",
         withOptions("1", bigList),
         {{15, "has 51 choices, more than the 50 Pelox keeps"}}},
        {"a list past option 30",
         withOptions("31", lateList),
         {{8 + 30 * 4 + 4, "option 31 is a list, and only options 1 to 30 can be lists"}}},
        {"an extension count larger than the extensions before the next section",
         {"-extentions", "3", "rom", "bin", "-emulator command", "emu", "1"},
         {{2, "the extension count says 3, and only 2 extensions come before \"-emulator "
              "command\" on line 5"}}},
        {"an option count larger than the options before the end",
         withOptions("3", plainOptions(2)),
         {{8, "the option count says 3, and the file ends after 2 whole options; write 2"}}},
        {"a choice count larger than the choices before the end",
         withOptions("1", {"Size", "0", "tip", "-list-", "t", "n", "3", "Small", "-s"}),
         {{15, "the choice count of option 1 says 3, and the file ends after 1 choice;"}}},
        {"an extension count smaller than the extensions",
         {"-extentions", "1", "rom", "bin", "-emulator command", "emu", "1"},
         {{4, "\"bin\" after the extensions looks like one more, but the count on line 2 says "
              "1, so it is skipped as a comment; write 2 as the extension count"}}},
        {"an option count smaller than the options",
         withOptions("1", plainOptions(2)),
         {{13, "the lines after the options look like one more"}}},
        {"a list without its title and note",
         withOptions("1", {"Size", "0", "tip", "-list-", "2", "Small", "-s", "Large", "-l"}),
         {{15, "\"-s\" stands where the choice count of option 1, a number, is; write how many "
               "choices follow (after -list- come the list's title, a note, then the count)"}}},
        {"a file that ends where the mode is expected",
         {"-extentions", "1", "rom", "-emulator command", "emu"},
         {{5, "the file ends where the command mode is expected"}}},
        {"a keyword read as the command",
         {"-extentions", "1", "rom", "-emulator command", "-command line options", "0"},
         {{5, "\"-command line options\" is read as the command, so its own section is lost"}}},

        // extensions
        {"an extension with its dot",
         {"-extentions", "1", ".rom", "-emulator command", "emu", "1"},
         {{3,
           "the extension \".rom\" has a dot, so it lists no file; write rom, without the dot"}}},
        {"an extension written as a pattern",
         {"-extentions", "1", "*.zip", "-emulator command", "emu", "1"},
         {{3, "write zip"}}},
        {"an empty extension",
         {"-extentions", "2", "rom", "", "-emulator command", "emu", "1"},
         {{4, "extension 2 is empty, so it lists no file"}}},
        {"an extension of four characters",
         {"-extentions", "1", "unif", "-emulator command", "emu", "1"},
         {{3, "longer than three characters, and GO takes the last three"}}},
        {"extensions in folder mode, where they list nothing anyway",
         {"-extentions", "2", ".rom", "unif", "-emulator command", "emu", "3"},
         {}},
        {"an extension with a blank after it",
         {"-extentions", "1", "rom ", "-emulator command", "emu", "1"},
         {{3, "holds a blank"}}},

        // the command
        {"an empty command",
         {"-extentions", "1", "rom", "-emulator command", "", "1"},
         {{5, "the command is empty, so GO has no program to run"}}},
        {"a command with its folder",
         {"-extentions", "1", "rom", "-emulator command", "/usr/games/dosbox", "1"},
         {{5, "names a folder, and the launcher runs a plain program name only; write dosbox"}}},
        {"a command with a blank after it",
         {"-extentions", "1", "rom", "-emulator command", "emu ", "1"},
         {{5, "ends in a blank"}}},
        {"the command before the extensions",
         {"-emulator command", "emu", "1", "-extentions", "1", "rom"},
         {{1, "-emulator command comes before any -extentions section, so the ROM list gets no "
              "pattern"}}},

        // blank and comment lines inside a section
        {"a blank line where the extension count is expected",
         {"-extentions", "", "rom", "-emulator command", "emu", "1"},
         {{2, "the extension count is empty, so no extension is read"},
          {4, "section of no extension"}}},
        {"a blank line where the option count is expected",
         withOptions("", plainOptions(1)),
         {{8, "the option count is empty, so no option is read"}}},
        {"a blank line where a caption is expected",
         withOptions("1", {"", "Sound off", "0", "tip", "-n"}),
         {{9, "option 1 has an empty caption"}}},
        {"a blank line where the second line of an option is expected",
         withOptions("1", {"Sound off", "", "0", "tip", "-n"}),
         {{10, "the second line of option 1 is empty; write 0"}}},
        {"a blank choice name",
         withOptions("1", {"Size", "0", "tip", "-list-", "t", "n", "1", "", "-s"}),
         {{16, "choice 1 of option 1 has an empty name"}}},
        {"an empty choice command is allowed",
         withOptions("1",
                     {"Size", "0", "tip", "-list-", "t", "n", "2", "Normal", "", "Big", "-big"}),
         {}},
        {"an empty switch",
         withOptions("1", {"Sound off", "0", "tip", ""}),
         {{12, "option 1 has an empty switch, so ticking it adds nothing"}}},
        {"a list marker with a blank after it",
         withOptions("1", {"Size", "0", "tip", "-list- ", "t", "n", "0"}),
         {{12, "is no list marker for the blanks after it"}}},

        // quotes
        {"a quote that closes on a later line",
         withOptions("1", {"\"Sound off", "0\"", "tip", "-n", "x"}),
         {{9, "the double quote that opens this field does not close on its line, so the field "
              "runs on to line 10"}}},
        {"a quote that never closes",
         withOptions("1", {"\"Sound off", "0", "tip", "-n"}),
         {{9, "runs on to the end of the file"}}},
        {"a quote in a comment", {"\"a comment", "-extentions"}, {{1, "to the end of the file"}}},
    };
}

} // namespace

TEST(ModelCheck, SaysEachFaultAtItsLine) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // A new model for each case, so that options or extensions read by one cannot hide or
        // cause a fault in the next.
        auto model = std::make_unique<EmulatorModel>();
        // The text is checked from memory; bad.mdl is no file here, only the name that the
        // messages start with.
        const ModelReadResult result = readModelText(crlfLines(c.lines), "bad.mdl", *model);
        const std::vector<std::string> said = result.faultLines();
        // Stops the test when the numbers differ, because the loop below uses the same index for
        // both lists. The lines said are printed, as the counts alone would not tell which fault
        // is extra or absent.
        ASSERT_EQ(said.size(), c.faults.size()) << testing::PrintToString(said);
        for (std::size_t i = 0; i < said.size(); ++i) {
            const std::string start = "bad.mdl:" + std::to_string(c.faults[i].line) + ": ";
            EXPECT_TRUE(said[i].starts_with(start)) << said[i];
            EXPECT_NE(said[i].find(c.faults[i].phrase), std::string::npos) << said[i];
            // A message is two halves with one semicolon between them. Messages quote the model's
            // own text, so a case whose faulty line holds a semicolon would upset this count; none
            // of the cases above has one.
            EXPECT_EQ(std::count(said[i].begin(), said[i].end(), ';'), 1)
                << "what is wrong; what to write instead: " << said[i];
        }
    }
}

// Lines are counted as the reader ends them: CR LF, CR or LF alone.
TEST(ModelCheck, CountsLinesOfEveryEnding) {
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        const std::string text = "; a comment" + end + "-extentions" + end + "1" + end + ".rom" +
                                 end + "-emulator command" + end + "emu" + end + "1" + end;
        auto model = std::make_unique<EmulatorModel>();
        const ModelReadResult result = readModelText(text, "m.mdl", *model);
        // The dot is the one mistake in the text, so a second fault would mean that an ending was
        // misread. The check also guards the access to the first element below.
        ASSERT_EQ(result.faults.size(), 1u);
        EXPECT_EQ(result.faults[0].line, 4);
    }
}

// The faults are found beside the reading, never in its place: a model reads the same.
TEST(ModelCheck, AFaultyModelReadsAsBefore) {
    auto model = std::make_unique<EmulatorModel>();
    // The comma makes nine fields out of eight lines. Option 1 takes Sound, off, 0 and tip, option
    // 2 takes -n, Big, 0 and tip, and -b is left over. The values checked below are these shifted
    // ones: the checker reports the shift but must not repair it in the model.
    const ModelReadResult result = readModelText(
        crlfLines(withOptions("2", {"Sound, off", "0", "tip", "-n", "Big", "0", "tip", "-b"})),
        "m.mdl", *model);
    EXPECT_FALSE(result.faults.empty());
    // Faults and a full reading are separate answers: both counted options were filled, if with
    // the wrong fields, so the model still counts as read in full.
    EXPECT_TRUE(result.readInFull);
    EXPECT_EQ(model->OptionCount.get(), 2);
    // The options are held from index 1, in step with the numbers the messages use.
    EXPECT_EQ(model->OptionCaption[1], "Sound");
    EXPECT_EQ(model->OptionSwitch[1], "tip");
    EXPECT_EQ(model->OptionCaption[2], "-n");
    EXPECT_EQ(model->OptionSwitch[2], "tip");
}

// The line that names the emulator's Debian package: kept where it is whole and before the
// first section; a line meant as one that is not is a warning, and the model reads the same.
TEST(ModelCheck, ReadsTheDebianPackageLine) {
    // An empty package means that none was found, which is no fault. The warnings are compared in
    // number and order, like the faults of Case.
    struct PackageCase {
        const char* what;
        std::vector<std::string> lines;
        std::optional<std::string> package;
        std::vector<Expected> warnings;
    };
    const std::vector<std::string> sections = head();
    const auto before = [&](std::vector<std::string> lines) {
        lines.insert(lines.end(), sections.begin(), sections.end());
        return lines;
    };
    // What makes a line a package line is that it opens with the words Debian package, in any
    // case, and then a colon, with blanks allowed between. From there on a bad name is worth a
    // warning. The comments in the last case each miss a part of this: one has the words in the
    // middle, one says packages, one has no colon. They must neither give a package nor a warning.
    const PackageCase cases[] = {
        {"a package", before({"Model file for mGBA", "Debian package: mgba-sdl"}), "mgba-sdl", {}},
        {"any case, blanks around",
         before({"debian PACKAGE :  fuse-emulator-sdl  "}),
         "fuse-emulator-sdl",
         {}},
        {"a name with + and .", before({"Debian package: libstdc++6.0"}), "libstdc++6.0", {}},
        {"no name", before({"Debian package:"}), {}, {{1, "names no Debian package"}}},
        {"two names",
         before({"Debian package: mgba-sdl or mgba-qt"}),
         {},
         {{1, "names no Debian package, so it is ignored; write Debian package: and one package "
              "name in lower case"}}},
        {"capitals", before({"Debian package: Mgba-SDL"}), {}, {{1, "names no Debian package"}}},
        {"one letter", before({"Debian package: x"}), {}, {{1, "names no Debian package"}}},
        {"a comma", before({"Debian package: mgba-sdl, mgba-qt"}), {}, {{1, "holds a comma"}}},
        {"after the first section",
         head({"Debian package: mgba-sdl"}),
         {},
         {{7, "comes after the section on line 1, so it is ignored; move it above"}}},
        {"a second line",
         before({"Debian package: mgba-sdl", "Debian package: mgba-qt"}),
         "mgba-sdl",
         {{2, "a second Debian package line, so it is ignored; keep the one on line 1"}}},
        {"comments that only mention a package",
         before({"Pelox 95 model file for mGBA (Debian package mgba-sdl)",
                 "Debian packages free games to try: beneath-a-steel-sky", "Debian package mgba"}),
         {},
         {}},
    };
    for (const PackageCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = std::make_unique<EmulatorModel>();
        const ModelReadResult result = readModelText(crlfLines(c.lines), "m.mdl", *model);
        EXPECT_EQ(result.debianPackage, c.package);
        // A bad package line is never a fault, since the emulator can be launched without it. That
        // keeps it out of the fault count and, as the test of the exit codes shows, out of the
        // status.
        EXPECT_EQ(result.faultLines(), std::vector<std::string>{});
        // The command section is read after the package line, so this shows that the odd line did
        // not disturb what follows. The model holds the command in capitals.
        EXPECT_EQ(model->EmuCommand, "EMU");
        const std::vector<std::string> said = result.warningLines();
        ASSERT_EQ(said.size(), c.warnings.size()) << testing::PrintToString(said);
        for (std::size_t i = 0; i < said.size(); ++i) {
            // The word warning after the line number is what tells these lines from faults, which
            // have their text directly there.
            const std::string start = "m.mdl:" + std::to_string(c.warnings[i].line) + ": warning: ";
            EXPECT_TRUE(said[i].starts_with(start)) << said[i];
            EXPECT_NE(said[i].find(c.warnings[i].phrase), std::string::npos) << said[i];
        }
    }
}

// What pelox --check says, on which stream, and what it exits with.
TEST(ModelCheck, AnswersOnStandardOutputAndExitsByWhatItFound) {
    TempFolder folder;
    // write() gives back the path of the file, which is needed twice: as an argument of the check
    // and as the start of the messages expected from it.
    const std::string good = folder.write("good.mdl", crlfLines(head()));
    const std::string bad = folder.write("bad.mdl", crlfLines(head({"-extentions", "1", ".x"})));
    // The mark sits before a comment and not before a keyword, so both sections are still read and
    // the mark itself is the one fault.
    const std::string marked =
        folder.write("marked.mdl", "\xEF\xBB\xBF; a comment\r\n" + crlfLines(head()));
    const std::string warned =
        folder.write("warned.mdl", crlfLines(head({"Debian package: mgba-sdl"})));
    const std::string missing = folder / "missing.mdl";
    // A good model followed by as many semicolons as the bound allows in all, so the file exceeds
    // it by the length of the model. Only its size can be the reason to refuse it.
    const std::string large =
        folder.write("large.mdl", crlfLines(head()) + std::string(MaxTextFileSize, ';'));
    // One call of the check with its files. Standard output carries faults, warnings and the
    // closing count; standard error carries the files that could not be read.
    struct Run {
        const char* what;
        std::vector<std::string> files;
        CheckStatus status;
        std::vector<std::string> out; // the start of each line
        std::vector<std::string> err;
    };
    // The cases settle which status wins: an unreadable file outranks faults, and warnings alone
    // leave the result clean. A file that cannot be read is left out of the number of models
    // checked and counted apart, and the files after it are still checked. A file named twice is
    // checked and counted twice, so two faults become four faults in 2 files.
    std::vector<Run> runs = {
        {"a clean model", {good}, CheckStatus::Clean, {"1 model checked: no faults"}, {}},
        {"a clean model and a faulty one",
         {good, bad},
         CheckStatus::Faults,
         {bad + ":7: a second", bad + ":9: the extension \".x\" has a dot",
          "2 models checked: 2 faults in 1 file"},
         {}},
        {"the same faulty model twice",
         {bad, bad},
         CheckStatus::Faults,
         {bad + ":7:", bad + ":9:", bad + ":7:", bad + ":9:",
          "2 models checked: 4 faults in 2 files"},
         {}},
        {"a byte-order mark",
         {marked},
         CheckStatus::Faults,
         {marked + ":1: the file starts with a byte-order mark; save it without one",
          "1 model checked: 1 fault in 1 file"},
         {}},
        {"a warning alone",
         {warned},
         CheckStatus::Clean,
         {warned + ":7: warning: the Debian package line comes after",
          "1 model checked: no faults, 1 warning"},
         {}},
        {"a missing file beside a clean one",
         {missing, good},
         CheckStatus::Unreadable,
         {"1 model checked: no faults; 1 file not read"},
         {"pelox: cannot read " + missing + ": No such file"}},
        {"a faulty model and a missing file",
         {bad, missing},
         CheckStatus::Unreadable,
         {bad + ":7:", bad + ":9:", "1 model checked: 2 faults in 1 file; 1 file not read"},
         {"pelox: cannot read " + missing}},
        {"a folder",
         {folder.path()},
         CheckStatus::Unreadable,
         {"0 models checked: no faults; 1 file not read"},
         {"pelox: cannot read " + folder.path() + ": it is a folder"}},
        {"a file past the bound",
         {large},
         CheckStatus::Unreadable,
         {"0 models checked"},
         {"pelox: cannot read " + large + ": it is larger than 1 MiB"}},
    };
#ifndef _WIN32
    // Opening a FIFO for reading normally waits until something opens it for writing. Nothing does
    // so here, so a check that opened it in that way would hang the test and not fail it.
    const std::string fifo = folder / "fifo.mdl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string locked = folder.write("locked.mdl", crlfLines(head()));
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // Root reads a file whatever its permission bits say, which would make the locked model count
    // as a clean one. The object is declared in the scope of the test, so it lasts through the
    // loop below, where the files are checked.
    const pelox::test::WithoutOverride asAnyUser;
    // The device can be opened and gives no bytes, so without a look at the kind of file it would
    // be taken for an empty model and reported as a fault.
    runs.push_back({"a device",
                    {"/dev/null"},
                    CheckStatus::Unreadable,
                    {"0 models checked"},
                    {"pelox: cannot read /dev/null: it is not a regular file"}});
    runs.push_back({"a FIFO, without waiting for a writer",
                    {fifo},
                    CheckStatus::Unreadable,
                    {"0 models checked"},
                    {"pelox: cannot read " + fifo + ": it is not a regular file"}});
    // The content is a good model, so the missing right is the only thing that can keep it from
    // being reported as clean.
    runs.push_back({"a file without the right to read it",
                    {locked},
                    CheckStatus::Unreadable,
                    {"0 models checked"},
                    {"pelox: cannot read " + locked + ": Permission denied"}});
#endif
    // A line end at the close of the text adds no empty line, and an empty text gives no lines at
    // all. That is what lets an empty list in a Run stand for a silent stream.
    const auto linesOf = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream said(text);
        for (std::string line; std::getline(said, line);)
            lines.push_back(line);
        return lines;
    };
    // The ASSERT leaves only this lambda, not the test, so after a wrong number of lines the other
    // stream and the remaining runs are still checked. It also keeps the index below within both
    // lists.
    const auto startsEach = [](const std::vector<std::string>& lines,
                               const std::vector<std::string>& starts) {
        ASSERT_EQ(lines.size(), starts.size()) << testing::PrintToString(lines);
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].starts_with(starts[i])) << lines[i];
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        // Two new streams for each run. A message sent to the wrong one shows up twice, as a line
        // too many there and a line too few here.
        std::ostringstream out;
        std::ostringstream err;
        // An EXPECT, so that with a wrong status the output is compared all the same and shows
        // what the check made of the files.
        EXPECT_EQ(checkModelFiles(run.files, out, err), run.status);
        startsEach(linesOf(out.str()), run.out);
        startsEach(linesOf(err.str()), run.err);
    }
}
