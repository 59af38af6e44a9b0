// readModelText over any bytes, then a second model into the same tables (they are never
// cleared between emulators). Counts must stay within the limits whatever the file declares,
// position 0 of every table must stay empty, and nothing may grow beyond what was read.
#include "fuzz_support.h"
#include "textfiles/emulator_model.h"
#include "textfiles/model_file.h"

#include <algorithm>
#include <memory>

using namespace pelox::textfiles;

namespace {

using Model = EmulatorModel;

bool hasLowerCase(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

void checkCount(const Number& count, int limit) {
    PELOX_FUZZ_CHECK(count.empty() || (count.get() >= 0 && count.get() <= limit));
}

void checkModel(const Model& model, const ModelReadResult& result, std::size_t longest,
                const std::string& text) {
    const std::size_t size = text.size();
    checkCount(model.ExtCount, Model::MaxExtensions);
    checkCount(model.OptionCount, Model::MaxOptions);

    PELOX_FUZZ_CHECK(model.Extension[0].empty());
    for (const std::string& extension : model.Extension)
        PELOX_FUZZ_CHECK(extension.size() <= longest && !hasLowerCase(extension));
    PELOX_FUZZ_CHECK(model.EmuCommand.size() <= longest && !hasLowerCase(model.EmuCommand));

    PELOX_FUZZ_CHECK(model.OptionCaption[0].empty() && model.OptionSwitch[0].empty());
    PELOX_FUZZ_CHECK(model.OptionIsList[0] == 0 && model.ListItemCount[0] == 0);
    for (std::size_t i = 0; i <= Model::OptionTableSize; ++i) {
        PELOX_FUZZ_CHECK(model.OptionIsList[i] == 0 || model.OptionIsList[i] == 1);
        PELOX_FUZZ_CHECK(model.OptionIsList[i] == 0 || i <= Model::MaxListOption);
        PELOX_FUZZ_CHECK(model.ListItemCount[i] >= 0 &&
                         model.ListItemCount[i] <= Model::MaxChoices);
        PELOX_FUZZ_CHECK(model.OptionCaption[i].size() <= longest);
        PELOX_FUZZ_CHECK(model.OptionSwitch[i].size() <= longest);
    }
    for (std::size_t j = 0; j <= Model::MaxChoices; ++j) {
        for (std::size_t i = 0; i <= Model::MaxListOption; ++i) {
            const bool edge = i == 0 || j == 0;
            PELOX_FUZZ_CHECK(!edge || model.ListItemName[j][i].empty());
            PELOX_FUZZ_CHECK(!edge || model.ListItemSwitch[j][i].empty());
            PELOX_FUZZ_CHECK(model.ListItemName[j][i].size() <= longest);
            PELOX_FUZZ_CHECK(model.ListItemSwitch[j][i].size() <= longest);
        }
    }

    if (result.romPattern) {
        const std::string& pattern = *result.romPattern;
        PELOX_FUZZ_CHECK(pattern == "*.niljun" || pattern.starts_with("*."));
        PELOX_FUZZ_CHECK(pattern.size() <= Model::MaxExtensions * (longest + 3));
    }
    PELOX_FUZZ_CHECK(result.readInFull || !result.faults.empty());
    // a few faults a field at most, each on a line of the file, in line order
    PELOX_FUZZ_CHECK(result.faults.size() <= 3 * size + 2);
    const auto lines = static_cast<int>(
        1 + std::count_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }));
    int last = 1;
    for (const ModelFault& fault : result.faults) {
        PELOX_FUZZ_CHECK(fault.line >= last && fault.line <= lines);
        PELOX_FUZZ_CHECK(!fault.wrong.empty() && !fault.instead.empty());
        last = fault.line;
    }
}

} // namespace

// The input is one model file, or two separated by a NUL byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = pelox::fuzz::textOf(data, size);
    const std::size_t split = input.find('\0');
    const std::string first = input.substr(0, split);
    const std::string second = split == std::string::npos ? "" : input.substr(split + 1);

    auto model = std::make_unique<Model>();
    std::size_t longest = first.size();
    ModelReadResult result = readModelText(first, "first.mdl", *model);
    checkModel(*model, result, longest, first);
    if (split != std::string::npos) {
        longest = std::max(longest, second.size());
        result = readModelText(second, "second.mdl", *model);
        checkModel(*model, result, longest, second);
    }
    return 0;
}
