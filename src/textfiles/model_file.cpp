#include "textfiles/model_file.h"

#include "platform/folders.h"
#include "platform/names.h"
#include "platform/wildcard.h"
#include "textfiles/field_reader.h"
#include "textfiles/file_error.h"

#include <algorithm>
#include <vector>

namespace pelox::textfiles {
namespace {

using platform::toLower;
using platform::toUpper;

constexpr std::string_view ExtensionsKeyword = "-extentions";
constexpr std::string_view CommandKeyword = "-emulator command";
constexpr std::string_view OptionsKeyword = "-command line options";
constexpr std::string_view ListMarker = "-list-";

// The end of the file inside a section: nothing after it can be read.
struct EndOfFile {};

class ModelFileReader {
public:
    ModelFileReader(FieldReader& reader, std::string name, EmulatorModel& model)
        : reader_(reader), name_(std::move(name)), model_(model) {}

    ModelReadResult read() {
        try {
            do {
                const std::string keyword = toLower(text());
                if (keyword == ExtensionsKeyword)
                    readExtensions();
                if (keyword == CommandKeyword)
                    readCommand();
                if (keyword == OptionsKeyword)
                    readOptions();
            } while (!reader_.atEnd());
        } catch (const EndOfFile&) {
            result_.readInFull = false;
            result_.optionsReadInFull = result_.optionsReadInFull && optionsRead_;
            result_.failures.push_back(name_ + ": the file ends before its last field");
        }
        return std::move(result_);
    }

private:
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

    // A count field: a number kept as it is (empty stays empty), a negative one taken as 0,
    // text leaving current unchanged.
    Number count(const Number& current, std::string_view what) {
        const Field read = field();
        countWasText_ = read.kind == Field::Kind::Text;
        if (countWasText_) {
            result_.readInFull = false;
            result_.failures.push_back(name_ + ": the " + std::string(what) + " \"" + read.text +
                                       "\" is not a number");
            return current;
        }
        const Number number = read.toNumber();
        if (number.get() < 0) {
            warn("the " + std::string(what) + " " + std::to_string(number.get()) +
                 " is taken as 0");
            return 0;
        }
        return number;
    }

    void warn(const std::string& text) { result_.warnings.push_back(name_ + ": " + text); }

    void readExtensions() {
        const Number declared = count(model_.ExtCount, "extension count");
        model_.ExtCount = std::min<long long>(declared.get(), EmulatorModel::MaxExtensions);
        if (declared.empty())
            model_.ExtCount = Number();
        if (declared.get() > EmulatorModel::MaxExtensions)
            warn("declares " + std::to_string(declared.get()) + " extensions; only the first " +
                 std::to_string(EmulatorModel::MaxExtensions) + " are kept");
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
        }
    }

    void readCommand() {
        model_.EmuCommand = toUpper(text());
        bool ended = false;
        try {
            const Field mode = field();
            if (mode.kind == Field::Kind::Text) {
                result_.failures.push_back(name_ + ": the command mode \"" + mode.text +
                                           "\" is not a number");
                result_.readInFull = false;
            } else {
                model_.CommandMode = mode.toNumber();
            }
        } catch (const EndOfFile&) {
            ended = true; // the mode is missing, but the pattern is built all the same
        }
        buildPattern();
        if (ended)
            throw EndOfFile{};
    }

    void buildPattern() {
        if (model_.extCount() == 0) {
            result_.romPattern.reset();
            result_.failures.push_back(name_ + ": the emulator command comes before any extension");
            return;
        }
        // folder mode: a pattern that matches no file, so the list shows the folders alone
        const std::vector<std::string> extensions(model_.Extension.begin() + 1,
                                                  model_.Extension.begin() + 1 + model_.extCount());
        result_.romPattern =
            model_.folderMode() ? "*.niljun" : platform::extensionPattern(extensions);
    }

    void readOptions() {
        const Number declared = count(model_.OptionCount, "option count");
        if (countWasText_) {
            // no option is known: the fields after the count are not read as options
            result_.optionsReadInFull = false;
            model_.OptionCount = 0;
            return;
        }
        long long kept = std::min<long long>(declared.get(), EmulatorModel::MaxOptions);
        if (declared.get() > EmulatorModel::MaxOptions)
            warn("declares " + std::to_string(declared.get()) + " options; only the first " +
                 std::to_string(EmulatorModel::MaxOptions) + " are kept");
        model_.OptionCount = declared.empty() ? Number() : Number(kept);

        long long complete = 0;
        try {
            for (long long i = 1; i <= declared.get(); ++i) {
                if (!readOption(i, kept))
                    kept = std::min(kept, i - 1);
                complete = i;
            }
        } catch (const EndOfFile&) {
            model_.OptionCount = std::min(kept, complete);
            throw;
        }
        if (!declared.empty())
            model_.OptionCount = kept;
        // options beyond the limits are not known either: their stored lines must stay
        if (kept < declared.get())
            result_.optionsReadInFull = false;
        optionsRead_ = true;
    }

    // Reads option i, storing it when it is within kept; false when it is a list option that no
    // table can hold (beyond option 30), so it and every later option are dropped.
    bool readOption(long long i, long long kept) {
        const bool store = i <= kept;
        const auto slot = static_cast<std::size_t>(store ? i : 0);
        const std::string caption = text();
        field(); // read and not used
        text();  // read and not used
        const std::string switchText = text();
        if (store)
            model_.OptionCaption[slot] = caption;
        if (toLower(switchText) != ListMarker) {
            if (store) {
                model_.OptionIsList[slot] = 0;
                model_.OptionSwitch[slot] = switchText;
            }
            return true;
        }

        text(); // list title, not used
        text(); // list note, not used
        const Number choices = count(0, "choice count");
        if (countWasText_) {
            // every later field is read out of place: this option and the rest are unknown
            result_.optionsReadInFull = false;
            return false;
        }
        const bool fits = i <= EmulatorModel::MaxListOption;
        if (store && !fits)
            warn("list option " + std::to_string(i) + " is beyond option " +
                 std::to_string(EmulatorModel::MaxListOption) +
                 "; it and every later option are dropped");
        if (store && fits && choices.get() > EmulatorModel::MaxChoices)
            warn("list option " + std::to_string(i) + " has " + std::to_string(choices.get()) +
                 " choices; only the first " + std::to_string(EmulatorModel::MaxChoices) +
                 " are kept");
        for (long long j = 1; j <= choices.get(); ++j) {
            std::string name = text();
            std::string command = text();
            if (store && fits && j <= EmulatorModel::MaxChoices) {
                model_.ListItemName[static_cast<std::size_t>(j)][slot] = std::move(name);
                model_.ListItemSwitch[static_cast<std::size_t>(j)][slot] = std::move(command);
            }
        }
        if (store && fits) {
            model_.ListItemCount[slot] =
                static_cast<int>(std::min<long long>(choices.get(), EmulatorModel::MaxChoices));
            model_.OptionIsList[slot] = 1;
        }
        return !store || fits;
    }

    FieldReader& reader_;
    std::string name_;
    EmulatorModel& model_;
    ModelReadResult result_;
    bool countWasText_ = false; // the last count read
    bool optionsRead_ = false;  // an option list was read to its end
};

} // namespace

ModelReadResult readModelText(std::string content, const std::string& name, EmulatorModel& model) {
    FieldReader reader;
    reader.openText(std::move(content));
    return ModelFileReader(reader, name, model).read();
}

ModelReadResult readModelFile(const std::string& path, EmulatorModel& model) {
    FieldReader reader(path);
    ModelReadResult result = ModelFileReader(reader, platform::lastComponent(path), model).read();
    reader.close();
    return result;
}

} // namespace pelox::textfiles
