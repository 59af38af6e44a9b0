/*
 * Checks with GoogleTest how values are written as text fields, read back, and turned into
 * emulator models, per-emulator settings and the home settings. The tests climb in layers: the
 * writer and reader of single fields come first, then the model, settings and home formats, whose
 * tests lean on field positions. Expected text is compared to the byte, and written fields are
 * often fed back through the reader to show that both sides agree on quoting. Tests that need a
 * file make their own TempFolder, while the others parse text held in memory. Faulty input is as
 * much a subject as good input: the tests fix what is thrown, what is reported in a result, and
 * which values survive.
 */
#include "support/temp_folder.h"
#include "textfiles/field_reader.h"
#include "textfiles/file_error.h"
#include "textfiles/home_file.h"
#include "textfiles/line_writer.h"
#include "textfiles/model_file.h"
#include "textfiles/settings_file.h"
#include "textfiles/utf8.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>

using namespace pelox::textfiles;
using pelox::test::crlf;
using pelox::test::readFile;
using pelox::test::TempFolder;

namespace {

// Collects the fields of a text in order, commas and line breaks both ending a field. The writer
// tests use it to prove that what was written reads back as the same list.
std::vector<std::string> readAllText(const std::string& content) {
    FieldReader reader;
    reader.openText(content);
    std::vector<std::string> fields;
    while (!reader.atEnd())
        fields.push_back(reader.readText());
    return fields;
}

} // namespace

// ---- LineWriter -----------------------------------------------------------------------------

TEST(LineWriter, WritesEveryKindOfValueWithCrLf) {
    // Numbers are written with a trailing space, and those not below zero with a leading one too,
    // so 0 becomes " 0 " and -1 becomes "-1 ".
    TempFolder folder;
    const std::string path = folder / "out.txt";
    LineWriter writer(path);
    writer.writeNumber(0);
    writer.writeNumber(-1);
    writer.writeNumber(12);
    // The two trailing spaces must survive, as text is written exactly as given.
    writer.writeText("ROM  ");
    // Label and value form one field on one line. The label brings its own trailing space, and
    // none is added between them.
    writer.writeLabelled("homedir= ", "C:\\EMU");
    // An empty Number still takes up a line, a blank one, so the fields after it keep their
    // positions.
    writer.writeValue(Number());
    writer.writeValue(Number(3));
    // The file must be closed before it is read, as its content appears only then.
    writer.close();
    EXPECT_EQ(readFile(path), " 0 \r\n-1 \r\n 12 \r\nROM  \r\nhomedir= C:\\EMU\r\n\r\n 3 \r\n");
}

TEST(LineWriter, NothingAppearsUntilClose) {
    TempFolder folder;
    const std::string path = folder.write("keep.txt", "old\r\n");
    {
        // The inner scope makes the destructor run before the check, so the test sees what is left
        // after a writer is abandoned.
        LineWriter writer(path);
        writer.writeText("new");
    } // destroyed without close: an interrupted write
    EXPECT_EQ(readFile(path), "old\r\n");
}

TEST(LineWriter, FailsInMissingOrReadOnlyPlacesAndKeepsTheOldFile) {
    TempFolder folder;
    // A missing parent folder is not created. The failure comes from the constructor, before
    // anything has been written.
    EXPECT_THROW(LineWriter(folder / "missing/out.txt"), FileError);

    const std::string lockedFile = folder.write("locked.txt", "old\r\n");
    pelox::test::makeReadOnly(lockedFile);
    // The braces matter: with parentheses around a lone name, this statement would declare a
    // variable called lockedFile instead of building a writer from the path.
    EXPECT_THROW(LineWriter{lockedFile}, FileError);
    EXPECT_EQ(readFile(lockedFile), "old\r\n");

#ifndef _WIN32 // a folder's read-only attribute keeps nothing from being written in it
    const std::string lockedFolder = folder.makeFolder("ro");
    // The file has to be written before its folder is made read-only. The file itself stays
    // writable, so the refusal below is due to the folder alone.
    const std::string inside = folder.write("ro/in.txt", "old\r\n");
    pelox::test::makeReadOnly(lockedFolder);
    EXPECT_THROW(LineWriter{inside}, FileError);
    EXPECT_EQ(readFile(inside), "old\r\n");
#endif
}

TEST(LineWriter, QuotesAFieldThatACommaWouldSplit) {
    TempFolder folder;
    const std::string path = folder / "out.txt";
    LineWriter writer(path);
    writer.writeField("C:\\Games, Old");
    writer.writeField("plain");
    // The comma sits in the value, yet the quotes go around label and value together, so the whole
    // line reads back as one field.
    writer.writeLabelled("homedir= ", "/home/me/a,b");
    writer.close();
    EXPECT_EQ(readFile(path), "\"C:\\Games, Old\"\r\nplain\r\n\"homedir= /home/me/a,b\"\r\n");
    EXPECT_EQ(readAllText(readFile(path)),
              (std::vector<std::string>{"C:\\Games, Old", "plain", "homedir= /home/me/a,b"}));
}

TEST(LineWriter, QuotesALineBreakSoTheFieldReadsBackWhole) {
    TempFolder folder;
    const std::string path = folder / "out.txt";
    LineWriter writer(path);
    // The three kinds of line break are tried inside a text, and one is tried as the whole text.
    // Each must come back unchanged, not turned into CRLF.
    for (const char* text : {"/roms/a\nb", "/roms/a\rb", "/roms/a\r\nb", "\n"})
        writer.writeField(text);
    writer.writeField("next");
    // The line break calls for surrounding quotes, but a quote inside the text would then end the
    // field early, so no written form reads back. The refusal leaves the writer usable: close
    // still stores the five fields accepted before.
    EXPECT_THROW(writer.writeField("/roms/\"a\"\nb"), FileError);
    writer.close();
    // Inside the quotes the break keeps its own bytes; only the end of the field is CRLF.
    EXPECT_TRUE(readFile(path).starts_with("\"/roms/a\nb\"\r\n\"/roms/a\rb\"\r\n"));
    EXPECT_EQ(readAllText(readFile(path)),
              (std::vector<std::string>{"/roms/a\nb", "/roms/a\rb", "/roms/a\r\nb", "\n", "next"}));
}

TEST(LineWriter, RefusesAFieldThatCouldNotBeReadBack) {
    TempFolder folder;
    const std::string path = folder.write("keep.pxc", "old\r\n");
    LineWriter writer(path);
    // The first text would be taken for a quoted field when read. The second needs quotes for its
    // comma but holds quotes itself. The third begins with a space, which the reader skips, so its
    // quote would again open a quoted field.
    for (const char* text : {"\"emu", "/roms/a \"b\", c", " \"x"})
        EXPECT_THROW(writer.writeField(text), FileError) << text;
    // A quote in the middle of a text that has no comma or line break is an ordinary character, so
    // this one is accepted.
    writer.writeField("/roms/a \"b\"");
    // The pending text can be inspected before close. It holds one field, which shows that the
    // refused ones left nothing behind, not even a blank line.
    EXPECT_EQ(readAllText(writer.content()), std::vector<std::string>{"/roms/a \"b\""});
    EXPECT_EQ(readFile(path), "old\r\n");
}

// ---- FieldReader ----------------------------------------------------------------------------

TEST(FieldReader, SplitsFieldsAsTheFormatSays) {
    struct Case {
        const char* content;
        std::vector<std::string> fields;
    };
    // Leading spaces are dropped and trailing ones kept. Text between a closing quote and the next
    // comma is lost, as " tail" is. CR, LF and CRLF each end one line, and a last line without a
    // break still counts. A final break starts no further field, so two CRLFs give two empty
    // fields, not three.
    const std::vector<Case> cases = {
        {"  ROM\r\n", {"ROM"}},
        {"ROM  \r\n", {"ROM  "}},
        {"a,b\r\n", {"a", "b"}},
        {"homedir= C:\\EMU\r\n", {"homedir= C:\\EMU"}},
        {"\"a, b\" tail,c\r\n", {"a, b", "c"}},
        {"one\rtwo\nthree\r\nfour", {"one", "two", "three", "four"}},
        {"\r\n\r\n", {"", ""}},
        {"\"unclosed, to the end", {"unclosed, to the end"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAllText(c.content), c.fields) << c.content;
}

TEST(FieldReader, ReadsNumbersEmptiesAndText) {
    FieldReader reader;
    // The last text has twenty digits, too many for a 64-bit integer. It is handled like a word,
    // not cut down to some other number.
    reader.openText(crlf({" 3 ", "", "-12", "+7", "abc", "4x", "--5", "99999999999999999999"}));
    EXPECT_EQ(reader.readNumber().toNumber(), Number(3));
    // A blank field is a valid number field with its own kind. It converts to an empty Number,
    // which gives 0 when asked for its value, so callers that care must test empty() first.
    const Field empty = reader.readNumber();
    EXPECT_EQ(empty.kind, Field::Kind::Empty);
    EXPECT_TRUE(empty.toNumber().empty());
    EXPECT_EQ(empty.toNumber().get(), 0);
    EXPECT_EQ(reader.readNumber().toNumber(), Number(-12));
    EXPECT_EQ(reader.readNumber().toNumber(), Number(7));
    // Reading a field that is no number does not throw; only the conversion does. The field is
    // used up either way, so the next read starts at the next field, and the raw text stays
    // available for a message.
    for (const char* text : {"abc", "4x", "--5", "99999999999999999999"}) {
        const Field field = reader.readNumber();
        EXPECT_EQ(field.kind, Field::Kind::Text) << text;
        EXPECT_EQ(field.text, text);
        EXPECT_THROW(field.toNumber(), FileError);
    }
    EXPECT_TRUE(reader.atEnd());
}

TEST(FieldReader, EndsCleanlyAndFailsPastTheEnd) {
    TempFolder folder;
    FieldReader reader(folder.write("one.txt", "last\r\n"));
    EXPECT_FALSE(reader.atEnd());
    EXPECT_EQ(reader.readText(), "last");
    // The CRLF after "last" does not count as one more empty field, so a loop on atEnd stops here.
    EXPECT_TRUE(reader.atEnd());
    EXPECT_THROW(reader.readText(), FileError);
    EXPECT_THROW(reader.readNumber(), FileError);

    EXPECT_THROW(FieldReader(folder / "missing.txt"), FileError);
    EXPECT_THROW(FieldReader(folder.path()), FileError); // a folder is no file
    // A reader that was never given a file or a text fails on reading, as one past its end does.
    FieldReader closed;
    EXPECT_THROW(closed.readText(), FileError);
}

// Where each field stood, for the faults said about it; what is read stays the same.
TEST(FieldReader, KnowsTheLineOfEachField) {
    FieldReader reader;
    reader.openText("a\r\nb,c\n\"d\r\ne\"\rf\r\n\"g\r\n");
    struct Expected {
        std::string text;
        int line;
        int endLine;
        bool afterComma;
        bool beforeComma;
        bool openQuote;
        bool quoteToEnd;
    };
    const std::vector<Expected> fields = {
        {"a", 1, 1, false, false, false, false}, {"b", 2, 2, false, true, false, false},
        {"c", 2, 2, true, false, false, false},  {"d\r\ne", 3, 4, false, false, true, false},
        {"f", 5, 5, false, false, false, false}, {"g\r\n", 6, 7, false, false, true, true},
    };
    for (const Expected& field : fields) {
        EXPECT_EQ(reader.readText(), field.text);
        // place() tells of the field just read, so it has to be asked after readText and before
        // the next read.
        const FieldPlace& place = reader.place();
        EXPECT_EQ(place.line, field.line) << field.text;
        EXPECT_EQ(place.endLine, field.endLine) << field.text;
        EXPECT_EQ(place.afterComma, field.afterComma) << field.text;
        EXPECT_EQ(place.beforeComma, field.beforeComma) << field.text;
        EXPECT_EQ(place.openQuote, field.openQuote) << field.text;
        EXPECT_EQ(place.quoteToEnd, field.quoteToEnd) << field.text;
    }
    EXPECT_TRUE(reader.atEnd());
}

// ---- Model files ----------------------------------------------------------------------------

namespace {

ModelReadResult readModel(const std::string& text, EmulatorModel& model) {
    return readModelText(text, "test.mdl", model);
}

} // namespace

TEST(ModelFile, ReadsAllThreeSectionsWithTheirCaseRules) {
    EmulatorModel model;
    // Headings match in any mix of case, and the comment and blank line between sections are
    // passed over. An option takes four fields: caption, two more, then its switch. If the fourth
    // is the list marker, a title, a note, a count and that many pairs of name and switch follow.
    const ModelReadResult result = readModel(crlf({
                                                 "; a comment line",
                                                 "-EXTENTIONS",
                                                 "2",
                                                 "rom",
                                                 "Bin",
                                                 "",
                                                 "-Emulator Command",
                                                 "runemu",
                                                 " 1 ",
                                                 "-command LINE options",
                                                 "2",
                                                 "Sound Off",
                                                 "0",
                                                 "x",
                                                 "-NoSound",
                                                 "Speed",
                                                 "0",
                                                 "x",
                                                 "-LIST-",
                                                 "Speed list",
                                                 "note",
                                                 "2",
                                                 "Slow",
                                                 "-s 1",
                                                 "Fast",
                                                 "-s 2",
                                             }),
                                             model);
    EXPECT_TRUE(result.readInFull);
    EXPECT_TRUE(result.faults.empty()) << testing::PrintToString(result.faultLines());
    // Extensions and the command are stored in upper case, while captions, switches and choice
    // names keep their case. The tables are used from index 1.
    EXPECT_EQ(result.romPattern, "*.ROM;*.BIN");
    EXPECT_EQ(model.ExtCount, Number(2));
    EXPECT_EQ(model.Extension[1], "ROM");
    EXPECT_EQ(model.Extension[2], "BIN");
    EXPECT_EQ(model.EmuCommand, "RUNEMU");
    EXPECT_EQ(model.CommandMode, Number(1));
    EXPECT_EQ(model.OptionCount, Number(2));
    EXPECT_EQ(model.OptionCaption[1], "Sound Off");
    EXPECT_EQ(model.OptionIsList[1], 0);
    EXPECT_EQ(model.OptionSwitch[1], "-NoSound");
    EXPECT_EQ(model.OptionIsList[2], 1);
    EXPECT_EQ(model.ListItemCount[2], 2);
    EXPECT_EQ(model.ListItemName[2][2], "Fast");
    EXPECT_EQ(model.ListItemSwitch[2][2], "-s 2");
}

TEST(ModelFile, BuildsThePatternByMode) {
    struct Case {
        const char* mode;
        std::optional<std::string> pattern;
    };
    // Modes 0 and 2 build the pattern from the extensions; 3 and 7 give the fixed one and ignore
    // them.
    for (const Case& c : {Case{"0", "*.ROM;*.BIN"}, Case{"2", "*.ROM;*.BIN"}, Case{"3", "*.niljun"},
                          Case{"7", "*.niljun"}}) {
        EmulatorModel model;
        const auto result = readModel(
            crlf({"-extentions", "2", "rom", "bin", "-emulator command", "emu", c.mode}), model);
        EXPECT_EQ(result.romPattern, c.pattern) << c.mode;
    }
}

TEST(ModelFile, OnlyAnOptionCountSetsOnlyTheCount) {
    EmulatorModel model;
    // Set beforehand to show that a section absent from the text leaves its fields as they were.
    model.EmuCommand = "EARLIER";
    const auto result = readModel(crlf({"-command line options", "0"}), model);
    EXPECT_TRUE(result.readInFull);
    EXPECT_EQ(model.OptionCount, Number(0));
    EXPECT_EQ(model.EmuCommand, "EARLIER");
    // The pattern comes from the command section, so without one it stays unset rather than
    // becoming an empty string.
    EXPECT_FALSE(result.romPattern);
}

TEST(ModelFile, ACommaInACaptionShiftsTheLaterFields) {
    EmulatorModel model;
    // The comma makes two fields of the caption line, so the option's four fields are Sound, Off,
    // 0 and x. The fourth is taken as the switch, and "-n" is left over.
    readModel(crlf({"-command line options", "1", "Sound, Off", "0", "x", "-n"}), model);
    EXPECT_EQ(model.OptionCaption[1], "Sound");
    EXPECT_EQ(model.OptionSwitch[1], "x"); // " Off" took the second field's place
}

TEST(ModelFile, CommandBeforeAnyExtensionBuildsNoPattern) {
    EmulatorModel model;
    // The pattern is built while the command section is read. No extension is known at that point,
    // and the later section does not make up for it.
    const auto result =
        readModel(crlf({"-emulator command", "emu", "1", "-extentions", "1", "rom"}), model);
    EXPECT_FALSE(result.romPattern);
    ASSERT_EQ(result.faults.size(), 1u);
    EXPECT_TRUE(result.readInFull); // the model itself was read
    EXPECT_EQ(model.EmuCommand, "EMU");
    EXPECT_EQ(model.Extension[1], "ROM");
}

TEST(ModelFile, AFileEndingBeforeTheModeStillBuildsThePattern) {
    EmulatorModel model;
    const auto result =
        readModel(crlf({"-extentions", "1", "rom", "-emulator command", "emu"}), model);
    // The missing mode does not hold back the pattern; the early end shows only in readInFull.
    EXPECT_EQ(result.romPattern, "*.ROM");
    EXPECT_EQ(model.EmuCommand, "EMU");
    EXPECT_FALSE(result.readInFull);
}

TEST(ModelFile, ASectionReadTwiceOverwritesTheFirst) {
    EmulatorModel model;
    const auto result = readModel(crlf({"-extentions", "2", "a", "b", "-extentions", "1", "c",
                                        "-emulator command", "e", "1"}),
                                  model);
    // The second section's count replaces the first, and the pattern follows it, so nothing of the
    // earlier two extensions shows up.
    EXPECT_EQ(model.ExtCount, Number(1));
    EXPECT_EQ(result.romPattern, "*.C");
}

TEST(ModelFile, KeepsWhatFitsTheLimitsAndKeepsLaterFieldsInPlace) {
    std::vector<std::string> lines = {"-extentions", "25"};
    for (int i = 1; i <= 25; ++i)
        lines.push_back("e" + std::to_string(i));
    lines.insert(lines.end(), {"-emulator command", "emu", "1", "-command line options", "40"});
    for (int i = 1; i <= 40; ++i) {
        lines.insert(lines.end(), {"Opt " + std::to_string(i), "0", "x"});
        // Option 2 becomes a list of 60 choices, so a list beyond its limit lies in the middle of
        // the options and any miscount would shift option 3.
        if (i == 2) {
            lines.insert(lines.end(), {"-list-", "title", "note", "60"});
            for (int j = 1; j <= 60; ++j)
                lines.insert(lines.end(), {"c" + std::to_string(j), "-c" + std::to_string(j)});
        } else {
            lines.push_back("-o" + std::to_string(i));
        }
    }
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";

    EmulatorModel model;
    const auto result = readModel(text, model);
    // Reading in full means that the fields were all there and were consumed, even though 5
    // extensions, 8 options and 10 choices were dropped. The dropping is told by the faults, one
    // for each exceeded limit rather than one for each lost entry.
    EXPECT_TRUE(result.readInFull);
    EXPECT_EQ(result.faults.size(), 3u) << testing::PrintToString(result.faultLines());
    // extensions, options, choices
    EXPECT_EQ(model.ExtCount, Number(20));
    EXPECT_EQ(model.Extension[20], "E20");
    EXPECT_EQ(model.EmuCommand, "EMU"); // read in its place after the dropped extensions
    EXPECT_EQ(model.OptionCount, Number(32));
    EXPECT_EQ(model.ListItemCount[2], 50);
    // The first index is the choice and the second the option, so this is choice 50 of option 2.
    EXPECT_EQ(model.ListItemSwitch[50][2], "-c50");
    EXPECT_EQ(model.OptionSwitch[3], "-o3"); // after the 10 dropped choices
    EXPECT_EQ(model.OptionSwitch[32], "-o32");
    EXPECT_FALSE(result.optionsReadInFull); // the stored lines of the dropped ones must stay
}

TEST(ModelFile, DropsAListBeyondOptionThirtyAndEveryLaterOption) {
    std::string text = "-command line options\r\n32\r\n";
    for (int i = 1; i <= 32; ++i) {
        text += "Opt\r\n0\r\nx\r\n";
        // The total of 32 options is within the limit, so the list on option 31 is the only thing
        // out of bounds. The list tables serve options up to 30, whereas plain options may go up
        // to 32.
        text += (i == 31) ? "-list-\r\nt\r\nn\r\n1\r\nname\r\n-n\r\n" : "-o\r\n";
    }
    EmulatorModel model;
    const auto result = readModel(text, model);
    EXPECT_EQ(model.OptionCount, Number(30));
    // at option 31's list marker (the file has no command section either)
    ASSERT_FALSE(result.faults.empty());
    // Two lines for heading and count, 30 options of four lines each, then the fourth line of
    // option 31: 2 + 120 + 4 = 126.
    EXPECT_EQ(result.faults[0].line, 2 + 30 * 4 + 4) << testing::PrintToString(result.faultLines());
    EXPECT_TRUE(result.readInFull);
    EXPECT_FALSE(result.optionsReadInFull);
}

TEST(ModelFile, UntrustedCountsStayWithinTheTablesAndTheFile) {
    struct Case {
        std::string text;
        Number extCount;
        Number optionCount;
        bool readInFull;
    };
    // A huge count keeps what the file really holds, and a negative one counts as 0 without being
    // a short read. An option cut off part way, in its own fields or in its list, is not counted
    // at all. A word as count gives 0 and an incomplete read, but a blank count stays an empty
    // Number and is accepted.
    const std::vector<Case> cases = {
        {crlf({"-extentions", "2000000000", "rom", "bin"}), 2, 0, false},
        {crlf({"-extentions", "-5", "-command line options", "-5"}), 0, 0, true},
        {crlf({"-command line options", "2000000000", "A", "0", "x", "-a"}), 0, 1, false},
        {crlf({"-command line options", "3", "A", "0", "x", "-a", "B", "0"}), 0, 1, false},
        {crlf({"-command line options", "1", "A", "0", "x", "-list-", "t", "n", "2000000000", "one",
               "-1"}),
         0, 0, false},
        {crlf({"-extentions", "many", "rom"}), 0, 0, false},
        {crlf({"-extentions", "", "rom"}), Number(), 0, true},
    };
    for (const Case& c : cases) {
        EmulatorModel model;
        // Both counts start at 0 so that rows without one of the sections have a known value to
        // compare with.
        model.ExtCount = 0;
        model.OptionCount = 0;
        const auto result = readModel(c.text, model);
        EXPECT_EQ(model.ExtCount, c.extCount) << c.text;
        EXPECT_EQ(model.OptionCount, c.optionCount) << c.text;
        EXPECT_EQ(result.readInFull, c.readInFull) << c.text;
        // These accessors are checked apart from the stored counts, since the last row leaves
        // ExtCount empty and they must still give a number within the table.
        EXPECT_LE(model.extCount(), EmulatorModel::MaxExtensions);
        EXPECT_LE(model.optionCount(), EmulatorModel::MaxOptions);
    }
}

TEST(ModelFile, AMissingFileFails) {
    TempFolder folder;
    EmulatorModel model;
    // A file that cannot be opened throws, unlike faulty content, which is reported in the result.
    EXPECT_THROW(readModelFile(folder / "none.mdl", model), FileError);
}

// A file of exactly the bound is read; one byte more, or a 2 GB file, is refused before any of
// it is read, saying its bound.
TEST(TextFile, ReadsUpToItsBoundAndRefusesALargerFileUnread) {
    TempFolder folder;
    const std::string path = folder.write("pelox.ini", "");
    // The last size is 2147483648, one more than a signed 32-bit integer can hold. It must also
    // stay last, because the checks after the loop use the file as that pass leaves it.
    const struct {
        std::uintmax_t size;
        bool read;
    } sizes[] = {
        {MaxTextFileSize, true}, {MaxTextFileSize + 1, false}, {std::uintmax_t{2} << 30, false}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.size);
        std::filesystem::resize_file(path, size.size); // sparse: nothing is written
        if (size.read) {
            EXPECT_EQ(readTextFile(path).size(), size.size);
            continue;
        }
        // Caught by hand because the limit and the message are checked too, which EXPECT_THROW
        // alone would not allow. An exception of another type escapes and fails the test.
        try {
            readTextFile(path);
            ADD_FAILURE() << "read";
        } catch (const FileTooLarge& error) {
            EXPECT_EQ(error.limit(), MaxTextFileSize);
            EXPECT_EQ(std::string(error.what()),
                      "cannot read " + path + ": it is larger than 1 MiB");
        }
    }
    EmulatorModel model;
    EXPECT_THROW(readModelFile(path, model), FileTooLarge);
    EXPECT_THROW(readHomeFile(path), FileTooLarge);
    // The refused reads must leave the file at its full size.
    EXPECT_EQ(std::filesystem::file_size(path), std::uintmax_t{2} << 30);
}

// ---- Settings files -------------------------------------------------------------------------

namespace {

// Hand Held.mdl: a plain switch and a list option of three choices.
EmulatorModel handHeld() {
    EmulatorModel model;
    // Option 1 is plain and option 2 has a list. A settings file for this model therefore holds a
    // header, two folders, the tick of option 1, and the tick and choice of option 2: six fields
    // in all.
    readModelText(crlf({"-extentions",
                        "1",
                        "gb",
                        "-emulator command",
                        "hh",
                        "1",
                        "-command line options",
                        "2",
                        "Sound",
                        "0",
                        "x",
                        "-s",
                        "Size",
                        "0",
                        "x",
                        "-list-",
                        "t",
                        "n",
                        "3",
                        "1x",
                        "-1",
                        "2x",
                        "-2",
                        "3x",
                        "-3"}),
                  "Hand Held.mdl", model);
    return model;
}

} // namespace

TEST(SettingsFile, DefaultsAndSavedStatesToTheByte) {
    TempFolder folder;
    const EmulatorModel model = handHeld();
    const std::string path = folder / settingsNameFor("Hand Held.mdl");
    // The .mdl ending gives way to .pxc whether it is in lower or upper case, and the rest of the
    // name keeps its case.
    EXPECT_EQ(settingsNameFor("Hand Held.mdl"), "Hand Held.pxc");
    EXPECT_EQ(settingsNameFor("ARCADE.MDL"), "ARCADE.pxc");

    // The one folder given serves as both emulator and ROM folder. Ticks start at 0, but a list
    // starts with choice 1, its first item, because 0 stands for no choice.
    writeSettingsFile(path, "Hand Held.mdl", defaultSettings("/home/me/pelox"), model);
    EXPECT_EQ(readFile(path), crlf({"**** Hand Held.mdl config file ****", "/home/me/pelox",
                                    "/home/me/pelox", " 0 ", " 0 ", " 1 "}));

    EmulatorSettings saved;
    saved.EmuDir = "/opt/hh";
    saved.RomDir = "/roms/gb";
    saved.OptionTick[1] = 1;
    saved.OptionTick[2] = 1;
    saved.OptionChoice[2] = 3;
    writeSettingsFile(path, "Hand Held.mdl", saved, model);
    EXPECT_EQ(readFile(path), crlf({"**** Hand Held.mdl config file ****", "/opt/hh", "/roms/gb",
                                    " 1 ", " 1 ", " 3 "}));

    EmulatorSettings back;
    const auto result = readSettingsFile(path, model, back);
    EXPECT_TRUE(result.readInFull);
    EXPECT_EQ(back.EmuDir, "/opt/hh");
    EXPECT_EQ(back.RomDir, "/roms/gb");
    EXPECT_EQ(back.OptionTick[1], 1);
    EXPECT_EQ(back.OptionTick[2], 1);
    EXPECT_EQ(back.OptionChoice[2], 3);
}

TEST(SettingsFile, AFolderWithACommaReadsBackWhole) {
    TempFolder folder;
    const EmulatorModel model = handHeld();
    EmulatorSettings settings = defaultSettings("/roms/Games, Old");
    const std::string path = folder / "Hand Held.pxc";
    // The model name in the header has a comma as well. Unless that line is quoted too, its second
    // half would be read as the emulator folder and all later values would move by one.
    writeSettingsFile(path, "Hand, Held.mdl", settings, model);
    EmulatorSettings back;
    EXPECT_TRUE(readSettingsFile(path, model, back).readInFull);
    EXPECT_EQ(back.EmuDir, "/roms/Games, Old");
    EXPECT_EQ(back.RomDir, "/roms/Games, Old");
    EXPECT_EQ(back.OptionChoice[2], 1);
}

TEST(SettingsFile, AFolderNoFieldCarriesCostsThatLineAlone) {
    TempFolder folder;
    const EmulatorModel model = handHeld();
    const std::string path = folder / "Hand Held.pxc";
    // These are the earlier settings, passed to the writer as a fallback for folders that cannot
    // be written as a field.
    EmulatorSettings stored;
    stored.EmuDir = "/opt/hh";
    stored.RomDir = "\"roms"; // no better in its place
    EmulatorSettings settings = stored;
    settings.EmuDir = "\"/opt/my emu\"";
    settings.RomDir = "/roms/a \"b\", c";
    settings.OptionTick[1] = 1;
    settings.OptionChoice[2] = 2;
    // The new emulator folder starts with a quote, so the stored one is written instead. The new
    // ROM folder mixes quotes and a comma, and the stored one is unusable too, so that line is
    // left blank to keep the numbers below in position. In the header the quotes are dropped from
    // the model name.
    const SettingsWriteResult result =
        writeSettingsFile(path, "a,\"b\".mdl", settings, model, stored);
    EXPECT_EQ(result.notStored, (std::vector<std::string>{settings.EmuDir, settings.RomDir}));
    // The result gives the folders as they went into the file, so a caller can tell them from the
    // ones it asked for.
    EXPECT_EQ(result.EmuDir, "/opt/hh");
    EXPECT_EQ(result.RomDir, "");
    EXPECT_EQ(readFile(path),
              crlf({"\"**** a,b.mdl config file ****\"", "/opt/hh", "", " 1 ", " 0 ", " 2 "}));
}

TEST(SettingsFile, AShortFileKeepsItsFoldersAndLeavesTheRestUnset) {
    const EmulatorModel model = handHeld();
    EmulatorSettings settings;
    settings.EmuDir = "before";
    settings.OptionTick[2] = 1; // left by an earlier emulator
    settings.OptionChoice[2] = 2;
    // Only four of the six fields are present. Ticks and choices that were not reached are cleared
    // rather than kept, so nothing carries over from another emulator.
    const auto result =
        readSettingsText(crlf({"header", "/emu", "/roms", " 1 "}), "x.pxc", model, settings);
    EXPECT_FALSE(result.readInFull);
    EXPECT_EQ(settings.EmuDir, "/emu");
    EXPECT_EQ(settings.OptionTick[1], 1);
    EXPECT_EQ(settings.OptionTick[2], 0);
    EXPECT_EQ(settings.OptionChoice[2], 0); // no chosen item

    // Here the text stops between the tick and the choice of option 2: the tick is kept and the
    // choice is cleared.
    EmulatorSettings beforeTheChoice;
    beforeTheChoice.OptionChoice[2] = 3;
    EXPECT_FALSE(
        readSettingsText(crlf({"h", "/e", "/r", " 0 ", " 1 "}), "x.pxc", model, beforeTheChoice)
            .readInFull);
    EXPECT_EQ(beforeTheChoice.OptionTick[2], 1);
    EXPECT_EQ(beforeTheChoice.OptionChoice[2], 0);

    // With only a header, the folder keeps its earlier value while the tick is cleared. Folders
    // and option values are treated differently when they are absent.
    EmulatorSettings untouched;
    untouched.EmuDir = "kept";
    untouched.OptionTick[1] = 1;
    EXPECT_FALSE(readSettingsText(crlf({"header"}), "x.pxc", model, untouched).readInFull);
    EXPECT_EQ(untouched.EmuDir, "kept");
    EXPECT_EQ(untouched.OptionTick[1], 0);
    EXPECT_EQ(untouched.OptionChoice[2], 0);
}

TEST(SettingsFile, TextWhereANumberBelongsFailsThatValueOnly) {
    const EmulatorModel model = handHeld();
    EmulatorSettings settings;
    // The word uses up its place, so option 1 gets 0 and the following 1 and 2 still reach option
    // 2's tick and choice.
    const auto result =
        readSettingsText(crlf({"h", "/e", "/r", "yes", " 1 ", " 2 "}), "x.pxc", model, settings);
    EXPECT_FALSE(result.readInFull);
    EXPECT_EQ(settings.OptionTick[1], 0);
    EXPECT_EQ(settings.OptionTick[2], 1);
    EXPECT_EQ(settings.OptionChoice[2], 2);

    // a choice written as a word is no choice, not the first item
    EmulatorSettings worded;
    worded.OptionChoice[2] = 3; // left by an earlier emulator
    EXPECT_FALSE(
        readSettingsText(crlf({"h", "/e", "/r", " 1 ", " 1 ", "two"}), "x.pxc", model, worded)
            .readInFull);
    EXPECT_EQ(worded.OptionTick[2], 1);
    EXPECT_EQ(worded.OptionChoice[2], 0);
}

TEST(SettingsFile, ANameTooShortHasNoSettingsFile) {
    // Three characters cannot hold the ending that is replaced. The bare ending ".mdl" is just
    // long enough and leaves an empty stem.
    EXPECT_THROW(settingsNameFor("mdl"), FileError);
    EXPECT_EQ(settingsNameFor(".mdl"), ".pxc");
}

// ---- Home settings file ---------------------------------------------------------------------

TEST(HomeFile, WritesTheThreeLinesToTheByte) {
    TempFolder folder;
    const std::string path = folder / HomeFileName;
    writeHomeFile(path, "C:\\EMU", 0);
    EXPECT_EQ(readFile(path), "***** Pelox Configuration *****\r\nhomedir= C:\\EMU\r\n 0 \r\n");
    // An empty index is written as a blank third line, which reads back as an index that is
    // present but empty.
    writeHomeFile(path, "/home/me", Number());
    EXPECT_EQ(readFile(path), "***** Pelox Configuration *****\r\nhomedir= /home/me\r\n\r\n");
}

TEST(HomeFile, ReadsWhatIsThereAndLeavesTheRestUnset) {
    // The home line comes back with its label still on; homeFolderOf takes the label off in a
    // separate step.
    const HomeFileFields full = readHomeText(crlf({"h", "homedir= D:\\ROMS\\EMU", " 2 "}));
    EXPECT_EQ(full.homeLine, "homedir= D:\\ROMS\\EMU");
    EXPECT_EQ(full.index, Number(2));
    EXPECT_EQ(homeFolderOf(*full.homeLine), "D:\\ROMS\\EMU");

    const HomeFileFields emptyIndex = readHomeText(crlf({"h", "homedir= /x", ""}));
    ASSERT_TRUE(emptyIndex.index);
    EXPECT_TRUE(emptyIndex.index->empty());

    // A word gives no index at all, unlike the blank line above, so callers have to tell three
    // cases apart: a number, empty and absent.
    const HomeFileFields textIndex = readHomeText(crlf({"h", "homedir= /x", "two"}));
    EXPECT_FALSE(textIndex.index);

    const HomeFileFields shortFile = readHomeText(crlf({"h"}));
    EXPECT_FALSE(shortFile.homeLine);
    EXPECT_FALSE(shortFile.index);

    EXPECT_EQ(homeFolderOf("/short"), "/short"); // shorter than the label: used whole
    // The label is cut by its length of nine characters, not by its wording, so any nine
    // characters in front are removed.
    EXPECT_EQ(homeFolderOf("XXXXXXXXX/any"), "/any");
}

// ---- UTF-8 ----------------------------------------------------------------------------------

TEST(Utf8, TakesWellFormedSequencesOnly) {
    // Each row pairs some bytes with the length of the sequence at their start, 0 meaning that
    // none is well formed. Many rows sit on either side of a limit: E0 A0 80 is the lowest
    // three-byte form, while E0 9F BF would spell U+07FF, which already fits in two bytes, and so
    // is refused.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"a", 1},
        {"\x7F", 1},
        {"\xC2\x80", 2},         // U+0080, the first of two bytes
        {"\xDF\xBF", 2},         // U+07FF
        {"\xE0\xA0\x80", 3},     // U+0800
        {"\xED\x9F\xBF", 3},     // U+D7FF, just below the surrogates
        {"\xEE\x80\x80", 3},     // U+E000, just above them
        {"\xEF\xBF\xBF", 3},     // U+FFFF
        {"\xF0\x90\x80\x80", 4}, // U+10000
        {"\xF4\x8F\xBF\xBF", 4}, // U+10FFFF
        {"\xC3\xA9mu", 2},       // only the sequence at the start counts
        {"", 0},
        {"\x80", 0}, // a continuation byte alone
        {"\xBF", 0},
        {"\xC0\xAF", 0}, // overlong forms
        {"\xC1\xBF", 0},
        {"\xE0\x80\xAF", 0},
        {"\xE0\x9F\xBF", 0},
        {"\xF0\x80\x80\xAF", 0},
        {"\xF0\x8F\xBF\xBF", 0},
        {"\xED\xA0\x80", 0}, // surrogates
        {"\xED\xBF\xBF", 0},
        {"\xF4\x90\x80\x80", 0}, // past U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"\xC3", 0}, // cut short
        {"\xE2\x82", 0},
        {"\xF0\x9F\x98", 0},
        {"\xC3(", 0}, // a second byte that continues nothing
        {"\xE2\x82(", 0},
        {"\xF0\x9F\x98(", 0},
    };
    for (const auto& [bytes, length] : cases) {
        std::string shown;
        // The cast keeps byte values positive where char is signed: C3 is shown as 195, not -61.
        // Many of these bytes are not valid text, so a failure message lists them as numbers.
        for (const char c : bytes)
            shown += std::to_string(static_cast<unsigned char>(c)) + " ";
        EXPECT_EQ(utf8SequenceLength(bytes), length) << shown;
    }
}
