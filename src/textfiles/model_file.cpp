#include "textfiles/model_file.h"

#include "platform/folders.h"
#include "platform/names.h"
#include "platform/wildcard.h"
#include "textfiles/field_reader.h"
#include "textfiles/file_error.h"
#include "textfiles/model_faults.h"

#include <algorithm>
#include <array>
#include <vector>

namespace pelox::textfiles {
namespace {

using faults::CommandKeyword;
using faults::ExtensionsKeyword;
using faults::ListMarker;
using faults::OptionsKeyword;
using faults::shown;
using platform::toLower;
using platform::toUpper;

// The end of the file inside a section: nothing after it can be read.
struct EndOfFile {};

// In the order of faults::Keywords; SectionCount for a field that is no keyword.
enum Section { Extensions, Command, Options, SectionCount };
static_assert(faults::Keywords.size() == SectionCount);

Section sectionOf(std::string_view keyword) {
    return static_cast<Section>(
        std::find(faults::Keywords.begin(), faults::Keywords.end(), keyword) -
        faults::Keywords.begin());
}

std::string number(long long n) {
    return std::to_string(n);
}

// "1 choice", "2 choices"
std::string items(long long n, std::string_view one) {
    return number(n) + " " + std::string(one) + (n == 1 ? "" : "s");
}

std::string lastDropped(long long n) {
    return n == 1 ? "the last one is dropped" : "the last " + number(n) + " are dropped";
}

// A field that must hold a number, as a fault names it.
struct NumberSlot {
    std::string what;    // "the option count"
    std::string instead; // "how many options follow"
    std::string blank;   // what an empty one does, after "so"
};

class ModelFileReader {
public:
    ModelFileReader(FieldReader& reader, EmulatorModel& model) : reader_(reader), model_(model) {}

    // The model is filled as the reading goes; the faults are found on the way, from the same
    // fields, and never change what is read.
    ModelReadResult read() {
        if (reader_.rest().starts_with(faults::ByteOrderMark))
            byteOrderMark();
        try {
            do {
                const std::string field = text();
                const int line = place().line;
                switch (sectionOf(toLower(field))) {
                case Extensions:
                    readExtensions(line);
                    break;
                case Command:
                    readCommand(line);
                    break;
                case Options:
                    readOptions(line);
                    break;
                case SectionCount:
                    comment(field);
                    break;
                }
            } while (!reader_.atEnd());
        } catch (const EndOfFile&) {
            result_.readInFull = false;
            result_.optionsReadInFull = result_.optionsReadInFull && optionsRead_;
            fileEnded();
        }
        finish();
        return std::move(result_);
    }

private:
    // A fault that moves every later field of its section: the later faults of the section it
    // explains are not said. A number that happens to fall in place does not end it.
    struct Shift {
        std::size_t fault;
        bool comma;
        bool named = false; // the comma's fault names the field it moved
    };

    // A count whose items are being read.
    struct Counting {
        int line;
        long long declared;
        std::string what; // "the option count"
        std::string item; // "whole option"
        long long done = 0;
    };

    // The section that just ended and the comments read since, to see an item it left out.
    struct After {
        Section section;
        long long count;
        int countLine;
        int lastLine;
        int seen = 0;
        int firstLine = 0;
    };

    const FieldPlace& place() const { return reader_.place(); }

    std::string text() {
        if (reader_.atEnd())
            throw EndOfFile{};
        return reader_.readText();
    }

    Field field() {
        if (reader_.atEnd())
            throw EndOfFile{};
        return reader_.readNumber();
    }

    void fault(int line, std::string wrong, std::string instead) {
        result_.faults.push_back({line, std::move(wrong), std::move(instead)});
    }
    void fault(ModelFault found) { result_.faults.push_back(std::move(found)); }

    // The last fault moves the fields after it.
    void shifted(bool comma) { shift_ = Shift{result_.faults.size() - 1, comma}; }

    bool split() const { return place().afterComma || place().beforeComma; }

    // ---- faults of the fields in a section

    // A comma that splits the field's line, or a quote that runs on past it: both move every
    // later field.
    void checkSplit() {
        const FieldPlace& at = place();
        if (overrun_)
            return;
        if ((at.afterComma || at.beforeComma) && at.line != commaLine_) {
            commaLine_ = at.line;
            fault(at.line, "a comma splits this line into two fields or more",
                  "write one field a line, or put the line in double quotes to keep the comma");
            shifted(true);
        }
        if (at.openQuote) {
            openQuote();
            shifted(false);
            overrun_ = at.quoteToEnd; // nothing is left to read in step
        }
    }

    // A text field of a section; what names it where no count is being read.
    void checkField(const std::string& value, const std::string& what = {}) {
        if (overrun_)
            return;
        const bool wasInStep = !shift_;
        checkSplit();
        if (faults::isKeyword(value))
            keywordRead(value, what, wasInStep);
    }

    void openQuote() {
        const FieldPlace& at = place();
        lostToEnd_ = lostToEnd_ || at.quoteToEnd;
        fault(at.line,
              "the double quote that opens this field does not close on its line, so the field "
              "runs on " +
                  (at.quoteToEnd ? std::string("to the end of the file")
                                 : "to line " + number(at.endLine)),
              "close the quote on this line, or leave it out");
    }

    // A keyword read as a field of a section: its count is larger than the fields that follow,
    // or a line is missing.
    void keywordRead(const std::string& keyword, const std::string& what, bool wasInStep) {
        overrun_ = true;
        keywordSwallowed_ = true;
        if (!wasInStep)
            return; // a fault above moved it here
        const int line = place().line;
        if (counting_.empty()) {
            fault(line, shown(keyword) + " is read as " + what + ", so its own section is lost",
                  "write " + what + " above it");
            return;
        }
        const Counting& counting = counting_.back();
        fault(counting.line,
              counting.what + " says " + number(counting.declared) + ", and only " +
                  items(counting.done, counting.item) + " come before " + shown(keyword) +
                  " on line " + number(line) + ", which is read as one of them",
              "write " + number(counting.done) + ", or add the missing lines");
    }

    // A field that must be a number is text.
    void notANumber(const std::string& value, const NumberSlot& slot, bool mayShift) {
        if (overrun_)
            return;
        if (faults::isKeyword(value)) {
            keywordRead(value, slot.what, !shift_);
            return;
        }
        const int line = place().line;
        if (shift_) {
            // a comma above moved this field here: say so at the comma
            if (shift_->comma && !shift_->named) {
                ModelFault& comma = result_.faults[shift_->fault];
                comma.wrong +=
                    ", so every later field of the section moves one place: " + shown(value) +
                    " on line " + number(line) + " is read as " + slot.what +
                    ", which must be a number";
                comma.instead = "put the line in double quotes to keep the comma, or leave the "
                                "comma out";
                shift_->named = true;
            }
            return;
        }
        const std::string wrong = shown(value) + " stands where " + slot.what + ", a number, is";
        if (mayShift && nextIsNumber())
            fault(line, wrong + ", and the next line holds one",
                  "remove this line or the one above it, whichever is one too many (comments "
                  "belong between sections)");
        else if (mayShift)
            fault(line, wrong,
                  "write " + slot.instead +
                      " (a line too many or too few above moves every later field)");
        else
            fault(line, wrong, "write " + slot.instead);
        shifted(false);
        checkSplit();
    }

    // A number field that was read as one; empty is a blank line.
    void numberRead(const Field& read, const NumberSlot& slot) {
        checkSplit();
        if (read.kind != Field::Kind::Empty || overrun_ || split())
            return;
        fault(place().line,
              slot.what + " is empty" + (slot.blank.empty() ? "" : ", so " + slot.blank),
              "write " + slot.instead + " (blank and comment lines belong between sections)");
        shifted(false);
    }

    // A field of a section that must not be empty.
    void notEmpty(const std::string& value, const std::string& what, const std::string& instead) {
        if (!value.empty() || overrun_ || split())
            return;
        fault(place().line, what, instead + " (blank and comment lines belong between sections)");
        shifted(false);
    }

    bool nextIsNumber() const {
        const std::string_view rest = reader_.rest();
        return parseWholeNumber(rest.substr(0, rest.find_first_of(",\r\n"))).has_value();
    }

    // ---- between sections

    void startSection(Section section, int line) {
        int& seen = sectionLines_[section];
        if (seen != 0)
            fault(line,
                  "a second " + std::string(faults::Keywords[section]) +
                      " section replaces the one on line " + number(seen),
                  "keep one of them");
        seen = line;
        shift_.reset();
        overrun_ = false;
        after_.reset();
    }

    void endSection(Section section, long long count, int countLine) {
        if (!overrun_ && !shift_)
            after_ = After{section, count, countLine, place().line};
    }

    void byteOrderMark() {
        const std::string_view rest = reader_.rest().substr(faults::ByteOrderMark.size());
        const std::string_view first = rest.substr(0, rest.find_first_of("\r\n"));
        fault(1,
              faults::isKeyword(first)
                  ? "the file starts with a byte-order mark, so the keyword " + shown(first) +
                        " on line 1 is not read and its section is lost"
                  : std::string("the file starts with a byte-order mark"),
              "save it without one (as UTF-8 without BOM, or as plain text)");
    }

    void warning(int line, std::string wrong, std::string instead) {
        result_.warnings.push_back({line, std::move(wrong), std::move(instead)});
    }

    // The line naming the Debian package, kept only where it is whole and before any section.
    void packageLine(const std::string& field) {
        const FieldPlace& at = place();
        const std::string is = "the Debian package line";
        const std::string ignored = ", so it is ignored";
        const auto first = std::find_if(sectionLines_.begin(), sectionLines_.end(),
                                        [](int line) { return line != 0; });
        const std::optional<std::string> named = faults::packageNamed(field);
        if (first != sectionLines_.end())
            warning(at.line, is + " comes after the section on line " + number(*first) + ignored,
                    "move it above the first section");
        else if (at.beforeComma)
            warning(at.line, is + " holds a comma" + ignored,
                    "write " + std::string(faults::PackageLabel) + " and one package name");
        else if (!named)
            warning(at.line, shown(field) + " names no Debian package" + ignored,
                    "write " + std::string(faults::PackageLabel) +
                        " and one package name in lower case, such as mgba-sdl");
        else if (packageLine_ != 0)
            warning(at.line, "a second Debian package line" + ignored,
                    "keep the one on line " + number(packageLine_));
        else {
            result_.debianPackage = named;
            packageLine_ = at.line;
        }
    }

    // A field between sections: a comment, unless it was meant as more.
    void comment(const std::string& field) {
        const FieldPlace& at = place();
        if (faults::isPackageLine(field)) {
            packageLine(field);
            after_.reset();
            return;
        }
        if (at.openQuote)
            openQuote();
        if (const std::optional<std::string_view> keyword = faults::meantKeyword(field)) {
            // said at the end, when the file has no such section: else it is a comment
            misspelt_.emplace_back(sectionOf(*keyword),
                                   faults::misspeltKeyword(field, *keyword, at.line));
            after_.reset();
            return;
        }
        if (!after_)
            return;
        After& after = *after_;
        const bool next = at.line == (after.seen == 0 ? after.lastLine : after.firstLine) + 1;
        ++after.seen;
        if (after.section == Extensions && next && faults::looksLikeExtension(field)) {
            fault(at.line,
                  shown(field) +
                      " after the extensions looks like one more, but the count on line " +
                      number(after.countLine) + " says " + number(after.count) +
                      ", so it is skipped as a comment",
                  "write " + number(after.count + 1) + " as the extension count");
        } else if (after.section == Options && next && after.seen == 1 && !field.empty() &&
                   !parseWholeNumber(field)) {
            after.firstLine = at.line;
            return;
        } else if (after.section == Options && next && after.seen == 2 && parseWholeNumber(field)) {
            fault(after.firstLine,
                  "the lines after the options look like one more (a caption, then a number), "
                  "but the count on line " +
                      number(after.countLine) + " says " + number(after.count) +
                      ", so they are skipped as comments",
                  "write " + number(after.count + 1) + " as the option count");
        }
        after_.reset();
    }

    void fileEnded() {
        endedInSection_ = true;
        if (overrun_ || shift_)
            return; // the fields ran out of step: a fault above says why
        if (!counting_.empty()) {
            const Counting& counting = counting_.back();
            fault(counting.line,
                  counting.what + " says " + number(counting.declared) +
                      ", and the file ends after " + items(counting.done, counting.item),
                  "write " + number(counting.done) + ", or add the missing lines");
        } else if (!expecting_.empty()) {
            fault(std::max(place().line, 1), "the file ends where " + expecting_ + " is expected",
                  "write " + expecting_ + " on a line of its own");
        } else {
            fault(1, "the file is empty",
                  "write its sections: " + std::string(ExtensionsKeyword) + ", " +
                      std::string(CommandKeyword) + " and " + std::string(OptionsKeyword));
        }
    }

    void finish() {
        if (!model_.folderMode())
            for (ModelFault& extension : extensionFaults_)
                fault(std::move(extension));
        for (auto& [section, misspelt] : misspelt_) {
            if (sectionLines_[section] != 0)
                continue;
            if (section == Command)
                keywordSwallowed_ = true; // its section is said missing there already
            fault(std::move(misspelt));
        }
        if (sectionLines_[Command] == 0 && !endedInSection_ && !keywordSwallowed_ && !lostToEnd_)
            fault(std::max(place().line, 1),
                  "the file has no " + std::string(CommandKeyword) +
                      " section, so GO has no program to run",
                  "write " + std::string(CommandKeyword) + ", the program and its mode after " +
                      std::string(ExtensionsKeyword) + " and its extensions");
        std::stable_sort(result_.faults.begin(), result_.faults.end(),
                         [](const ModelFault& a, const ModelFault& b) { return a.line < b.line; });
        std::stable_sort(result_.warnings.begin(), result_.warnings.end(),
                         [](const ModelFault& a, const ModelFault& b) { return a.line < b.line; });
    }

    // ---- the sections

    // A count field: a number kept as it is (empty stays empty), a negative one taken as 0,
    // text leaving current unchanged.
    Number count(const Number& current, const NumberSlot& slot) {
        const Field read = field();
        countWasText_ = read.kind == Field::Kind::Text;
        if (countWasText_) {
            result_.readInFull = false;
            notANumber(read.text, slot, false);
            overrun_ = true; // what follows is not read as the count says
            return current;
        }
        numberRead(read, slot);
        const Number value = read.toNumber();
        if (value.get() < 0) {
            if (!overrun_)
                fault(place().line, slot.what + " " + number(value.get()) + " is taken as 0",
                      "write " + slot.instead);
            return 0;
        }
        return value;
    }

    // Opens a section that starts with a count, and reads the count.
    Number openCounted(Section section, int keywordLine, const Number& current,
                       const NumberSlot& slot) {
        startSection(section, keywordLine);
        expecting_ = slot.what;
        return count(current, slot);
    }

    // A count past what Pelox keeps.
    void pastLimit(int line, const std::string& wrong, long long declared, long long limit,
                   const std::string& items) {
        fault(line, wrong + ", so " + lastDropped(declared - limit),
              "write at most " + number(limit) + " " + items);
    }

    void readExtensions(int keywordLine) {
        const Number declared = openCounted(
            Extensions, keywordLine, model_.ExtCount,
            {"the extension count", "how many extensions follow", "no extension is read"});
        const int countLine = place().line;
        model_.ExtCount = std::min<long long>(declared.get(), EmulatorModel::MaxExtensions);
        if (declared.empty())
            model_.ExtCount = Number();
        if (declared.get() > EmulatorModel::MaxExtensions)
            pastLimit(countLine,
                      "the extension count " + number(declared.get()) + " is more than the " +
                          number(EmulatorModel::MaxExtensions) + " Pelox keeps",
                      declared.get(), EmulatorModel::MaxExtensions, "extensions");
        counting_.push_back({countLine, declared.get(), "the extension count", "extension"});
        for (long long i = 1; i <= declared.get(); ++i) {
            std::string extension;
            try {
                extension = text();
            } catch (const EndOfFile&) {
                model_.ExtCount = std::min<long long>(i - 1, EmulatorModel::MaxExtensions);
                throw;
            }
            if (i <= EmulatorModel::MaxExtensions)
                model_.Extension[static_cast<std::size_t>(i)] = toUpper(extension);
            checkExtension(extension, i);
            counting_.back().done = i;
        }
        counting_.pop_back();
        endSection(Extensions, declared.get(), countLine);
    }

    // What an extension lists is said at the end: in folder mode the ROM list shows folders
    // alone, whatever the extensions.
    void checkExtension(const std::string& extension, long long i) {
        checkField(extension);
        if (overrun_)
            return;
        if (extension.empty() && !split())
            extensionFaults_.push_back(
                {place().line, "extension " + number(i) + " is empty, so it lists no file",
                 "write the extension, such as rom, or a smaller count (blank and comment lines "
                 "belong between sections)"});
        if (std::optional<ModelFault> wrong = faults::extensionFault(extension, place().line))
            extensionFaults_.push_back(std::move(*wrong));
    }

    void readCommand(int keywordLine) {
        startSection(Command, keywordLine);
        expecting_ = "the command";
        const std::string command = text();
        model_.EmuCommand = toUpper(command);
        checkField(command, "the command");
        if (!overrun_ && !split())
            if (std::optional<ModelFault> wrong = faults::commandFault(command, place().line))
                fault(std::move(*wrong));
        expecting_ = "the command mode";
        bool ended = false;
        try {
            const Field mode = field();
            const NumberSlot slot{"the command mode",
                                  "the mode: 0, 1 or 2 for a ROM file, 3 for a ROM folder",
                                  "the launcher refuses it"};
            if (mode.kind == Field::Kind::Text) {
                notANumber(mode.text, slot, false);
                result_.readInFull = false;
            } else {
                model_.CommandMode = mode.toNumber();
                numberRead(mode, slot);
                if (model_.CommandMode.get() < 0 && !overrun_)
                    fault(place().line,
                          "the command mode " + number(model_.CommandMode.get()) +
                              " is below 0, and the launcher refuses it",
                          "write " + slot.instead);
            }
        } catch (const EndOfFile&) {
            ended = true; // the mode is missing, but the pattern is built all the same
        }
        buildPattern(keywordLine);
        if (ended)
            throw EndOfFile{};
    }

    void buildPattern(int keywordLine) {
        if (model_.extCount() == 0) {
            result_.romPattern.reset();
            const std::string keyword(CommandKeyword);
            fault(keywordLine,
                  sectionLines_[Extensions] == 0
                      ? keyword + " comes before any " + std::string(ExtensionsKeyword) +
                            " section, so the ROM list gets no pattern"
                      : keyword + " follows an " + std::string(ExtensionsKeyword) +
                            " section of no extension, so the ROM list gets no pattern",
                  "write the " + std::string(ExtensionsKeyword) +
                      " section and its extensions above it");
            return;
        }
        // folder mode: a pattern that matches no file, so the list shows the folders alone
        const std::vector<std::string> extensions(model_.Extension.begin() + 1,
                                                  model_.Extension.begin() + 1 + model_.extCount());
        result_.romPattern =
            model_.folderMode() ? "*.niljun" : platform::extensionPattern(extensions);
    }

    void readOptions(int keywordLine) {
        const Number declared =
            openCounted(Options, keywordLine, model_.OptionCount,
                        {"the option count", "how many options follow", "no option is read"});
        const int countLine = place().line;
        if (countWasText_) {
            // no option is known: the fields after the count are not read as options
            result_.optionsReadInFull = false;
            model_.OptionCount = 0;
            return;
        }
        long long kept = std::min<long long>(declared.get(), EmulatorModel::MaxOptions);
        if (declared.get() > EmulatorModel::MaxOptions)
            pastLimit(countLine,
                      "the option count " + number(declared.get()) + " is more than the " +
                          number(EmulatorModel::MaxOptions) + " Pelox shows (four pages of eight)",
                      declared.get(), EmulatorModel::MaxOptions, "options");
        model_.OptionCount = declared.empty() ? Number() : Number(kept);

        counting_.push_back({countLine, declared.get(), "the option count", "whole option"});
        long long complete = 0;
        try {
            for (long long i = 1; i <= declared.get(); ++i) {
                if (!readOption(i, kept))
                    kept = std::min(kept, i - 1);
                complete = i;
                counting_.back().done = i;
            }
        } catch (const EndOfFile&) {
            model_.OptionCount = std::min(kept, complete);
            throw;
        }
        counting_.pop_back();
        if (!declared.empty())
            model_.OptionCount = kept;
        // options beyond the limits are not known either: their stored lines must stay
        if (kept < declared.get())
            result_.optionsReadInFull = false;
        optionsRead_ = true;
        endSection(Options, declared.get(), countLine);
    }

    // Reads option i, storing it when it is within kept; false when it is a list option that no
    // table can hold (beyond option 30), so it and every later option are dropped.
    bool readOption(long long i, long long kept) {
        const bool store = i <= kept;
        const auto slot = static_cast<std::size_t>(store ? i : 0);
        const std::string option = "option " + number(i);
        const std::string caption = text();
        checkField(caption);
        notEmpty(caption, option + " has an empty caption", "write its caption");
        const Field unused = field(); // read and not used
        const NumberSlot second{"the second line of " + option, "0", ""};
        if (unused.kind == Field::Kind::Text) {
            notANumber(unused.text, second, true);
        } else {
            numberRead(unused, second);
        }
        checkField(text()); // read and not used
        const std::string switchText = text();
        const int switchLine = place().line;
        checkField(switchText);
        if (store)
            model_.OptionCaption[slot] = caption;
        if (toLower(switchText) != ListMarker) {
            checkSwitch(switchText, option);
            if (store) {
                model_.OptionIsList[slot] = 0;
                model_.OptionSwitch[slot] = switchText;
            }
            return true;
        }

        checkField(text()); // list title, not used
        checkField(text()); // list note, not used
        const Number choices =
            count(0, {"the choice count of " + option,
                      "how many choices follow (after " + std::string(ListMarker) +
                          " come the list's title, a note, then the count)",
                      "the list has no choice"});
        const int countLine = place().line;
        if (countWasText_) {
            // every later field is read out of place: this option and the rest are unknown
            result_.optionsReadInFull = false;
            return false;
        }
        const bool fits = i <= EmulatorModel::MaxListOption;
        if (store && !fits)
            fault(switchLine,
                  option + " is a list, and only options 1 to " +
                      number(EmulatorModel::MaxListOption) +
                      " can be lists, so it and every later option are dropped",
                  "move it among the first " + number(EmulatorModel::MaxListOption) +
                      " options, or make it a plain switch");
        if (store && fits && choices.get() > EmulatorModel::MaxChoices)
            pastLimit(countLine,
                      "list " + option + " has " + number(choices.get()) +
                          " choices, more than the " + number(EmulatorModel::MaxChoices) +
                          " Pelox keeps",
                      choices.get(), EmulatorModel::MaxChoices, "choices");
        counting_.push_back({countLine, choices.get(), "the choice count of " + option, "choice"});
        for (long long j = 1; j <= choices.get(); ++j) {
            std::string name = text();
            checkField(name);
            notEmpty(name, "choice " + number(j) + " of " + option + " has an empty name",
                     "write the name its list shows");
            std::string command = text(); // may be empty: a choice that adds nothing
            checkField(command);
            if (store && fits && j <= EmulatorModel::MaxChoices) {
                model_.ListItemName[static_cast<std::size_t>(j)][slot] = std::move(name);
                model_.ListItemSwitch[static_cast<std::size_t>(j)][slot] = std::move(command);
            }
            counting_.back().done = j;
        }
        counting_.pop_back();
        if (store && fits) {
            model_.ListItemCount[slot] =
                static_cast<int>(std::min<long long>(choices.get(), EmulatorModel::MaxChoices));
            model_.OptionIsList[slot] = 1;
        }
        return !store || fits;
    }

    void checkSwitch(const std::string& switchText, const std::string& option) {
        if (overrun_ || split())
            return;
        notEmpty(switchText, option + " has an empty switch, so ticking it adds nothing",
                 "write its switch, such as -fullscreen");
        std::string_view bare = switchText;
        while (!bare.empty() && bare.back() == ' ')
            bare.remove_suffix(1);
        if (bare.size() != switchText.size() && toLower(bare) == ListMarker)
            fault(place().line,
                  shown(switchText) + " is no list marker for the blanks after it, so " + option +
                      " is a plain switch",
                  "write " + std::string(ListMarker) + " alone on its line");
    }

    FieldReader& reader_;
    EmulatorModel& model_;
    ModelReadResult result_;
    bool countWasText_ = false; // the last count read
    bool optionsRead_ = false;  // an option list was read to its end

    // what the faults are found from
    std::array<int, SectionCount> sectionLines_{}; // the keyword's line of each section read
    std::vector<Counting> counting_;               // the counts whose items are being read
    std::optional<Shift> shift_;
    bool overrun_ = false; // the section is read out of place: its faults follow from one said
    bool keywordSwallowed_ = false; // a keyword was read as a field, or misspelt
    bool lostToEnd_ = false;        // a quote ran to the end of the file
    bool endedInSection_ = false;
    int commaLine_ = 0; // the last line whose comma was said
    int packageLine_ = 0;
    std::string expecting_;
    std::optional<After> after_;
    std::vector<std::pair<Section, ModelFault>> misspelt_; // and the sections meant
    std::vector<ModelFault> extensionFaults_;
};

} // namespace

namespace {

std::vector<std::string> linesOf(const std::string& file, const std::vector<ModelFault>& faults,
                                 const std::string& kind) {
    std::vector<std::string> lines;
    lines.reserve(faults.size());
    for (const ModelFault& fault : faults)
        lines.push_back(file + ":" + std::to_string(fault.line) + ": " + kind + fault.wrong + "; " +
                        fault.instead);
    return lines;
}

} // namespace

std::vector<std::string> ModelReadResult::faultLines() const {
    return linesOf(file, faults, "");
}

std::vector<std::string> ModelReadResult::warningLines() const {
    return linesOf(file, warnings, "warning: ");
}

bool readsAsModel(std::string head) {
    FieldReader reader;
    reader.openText(std::move(head));
    while (!reader.atEnd())
        if (faults::isKeyword(reader.readText()))
            return true;
    return false;
}

ModelReadResult readModelText(std::string content, const std::string& name, EmulatorModel& model) {
    FieldReader reader;
    reader.openText(std::move(content));
    ModelReadResult result = ModelFileReader(reader, model).read();
    result.file = name;
    return result;
}

ModelReadResult readModelFile(const std::string& path, EmulatorModel& model) {
    FieldReader reader(path);
    ModelReadResult result = ModelFileReader(reader, model).read();
    result.file = platform::lastComponent(path);
    reader.close();
    return result;
}

} // namespace pelox::textfiles
