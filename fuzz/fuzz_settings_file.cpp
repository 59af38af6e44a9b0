// readSettingsText over any bytes, with a fixed model of plain switches and list options. Only
// the slots the model's layout names may change (to their defaults when the file ends early), every
// value read stays in range, and what was read must come back the same after writeSettingsFile.
#include "fuzz_support.h"
#include "textfiles/field_reader.h"
#include "textfiles/model_file.h"
#include "textfiles/settings_file.h"

#include <memory>

using namespace pelox::textfiles;

namespace {

// Options 1 and 3 plain switches, 2 and 4 lists: the choice lines sit between tick lines.
constexpr const char* FixedModel =
    "-extentions\r\n2\r\ngb\r\ngbc\r\n"
    "-emulator command\r\nhh\r\n1\r\n"
    "-command line options\r\n4\r\n"
    "Sound\r\n0\r\nx\r\n-s\r\n"
    "Size\r\n0\r\nx\r\n-list-\r\nt\r\nn\r\n3\r\n"
    "1x\r\n-1\r\n2x\r\n-2\r\n3x\r\n-3\r\n"
    "Fast\r\n0\r\nx\r\n-f\r\n"
    "Palette\r\n0\r\nx\r\n-LIST-\r\nt\r\nn\r\n2\r\na\r\n-a\r\nb\r\n-b\r\n";

// Values no read can give: a read text never starts with a double quote, and numbers are kept
// within a million.
const std::string UnsetText = "\"unset";
constexpr int UnsetValue = 12345678;
constexpr int ValueBound = 1000000;

const EmulatorModel& fixedModel() {
    static const auto model = [] {
        auto read = std::make_unique<EmulatorModel>();
        const ModelReadResult result = readModelText(FixedModel, "fixed.mdl", *read);
        PELOX_FUZZ_CHECK(result.readInFull && read->optionCount() == 4);
        PELOX_FUZZ_CHECK(!read->isList(1) && read->isList(2) && !read->isList(3) &&
                         read->isList(4));
        return read;
    }();
    return *model;
}

EmulatorSettings unsetSettings() {
    EmulatorSettings settings;
    settings.EmuDir = UnsetText;
    settings.RomDir = UnsetText;
    settings.OptionTick.fill(UnsetValue);
    settings.OptionChoice.fill(UnsetValue);
    return settings;
}

// How many of the three folder lines the file holds.
int leadingFields(const std::string& content) {
    FieldReader reader;
    reader.openText(content);
    int fields = 0;
    for (; fields < 3 && !reader.atEnd(); ++fields)
        reader.readText();
    return fields;
}

bool inRange(int value) {
    return value >= -ValueBound && value <= ValueBound;
}

void checkSettings(const EmulatorSettings& settings, const EmulatorModel& model, int fields) {
    PELOX_FUZZ_CHECK((settings.EmuDir == UnsetText) == (fields < 2));
    PELOX_FUZZ_CHECK((settings.RomDir == UnsetText) == (fields < 3));
    for (int i = 0; i <= EmulatorModel::OptionTableSize; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // a file that ends before its options leaves them all clear with no chosen item
        const bool inLayout = i >= 1 && i <= model.optionCount();
        if (inLayout && fields < 3) {
            PELOX_FUZZ_CHECK(settings.OptionTick[slot] == 0 && settings.OptionChoice[slot] == 0);
            continue;
        }
        PELOX_FUZZ_CHECK(inLayout ? inRange(settings.OptionTick[slot])
                                  : settings.OptionTick[slot] == UnsetValue);
        const int choice = settings.OptionChoice[slot];
        if (inLayout && model.isList(i))
            PELOX_FUZZ_CHECK(inRange(choice));
        else if (inLayout) // a plain switch may be unset as a list is, which nothing reads
            PELOX_FUZZ_CHECK(choice == UnsetValue || choice == 0);
        else
            PELOX_FUZZ_CHECK(choice == UnsetValue);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = pelox::fuzz::textOf(data, size);
    const EmulatorModel& model = fixedModel();
    EmulatorSettings settings = unsetSettings();
    const SettingsReadResult result = readSettingsText(input, "fuzz.pxc", model, settings);
    const int fields = leadingFields(input);
    checkSettings(settings, model, fields);
    PELOX_FUZZ_CHECK(result.readInFull || !result.failures.empty());
    PELOX_FUZZ_CHECK(fields == 3 || !result.readInFull);
    // A folder the writer cannot represent shifts every later line: nothing to compare then.
    if (fields < 3 || !pelox::fuzz::fieldRoundTrips(settings.EmuDir) ||
        !pelox::fuzz::fieldRoundTrips(settings.RomDir))
        return 0;

    const std::string path = pelox::fuzz::scratchFolder() + "/fuzz.pxc";
    writeSettingsFile(path, "fuzz.mdl", settings, model);
    EmulatorSettings back = unsetSettings();
    PELOX_FUZZ_CHECK(readSettingsFile(path, model, back).readInFull);
    checkSettings(back, model, 3);
    PELOX_FUZZ_CHECK(back.EmuDir == settings.EmuDir && back.RomDir == settings.RomDir);
    for (int i = 1; i <= model.optionCount(); ++i) {
        const auto slot = static_cast<std::size_t>(i);
        PELOX_FUZZ_CHECK(back.OptionTick[slot] == settings.OptionTick[slot]);
        PELOX_FUZZ_CHECK(!model.isList(i) ||
                         back.OptionChoice[slot] == settings.OptionChoice[slot]);
    }
    return 0;
}
