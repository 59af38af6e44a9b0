#pragma once

#include "textfiles/number.h"

#include <algorithm>
#include <array>
#include <string>

namespace pelox::textfiles {

// What a model file says about one emulator. The tables are used from position 1 and are never
// cleared between emulators; only the entries within the current counts mean anything.
struct EmulatorModel {
    static constexpr int MaxExtensions = 20;
    static constexpr int MaxOptions = 32; // one per option slot
    static constexpr int OptionTableSize = 50;
    static constexpr int MaxListOption = 30;
    static constexpr int MaxChoices = 50;

    Number ExtCount;
    std::array<std::string, MaxExtensions + 1> Extension; // upper case, no dot
    std::string EmuCommand;                               // upper case
    Number CommandMode;                                   // 0 to 2 file mode, 3 and above folder
    Number OptionCount;
    std::array<std::string, OptionTableSize + 1> OptionCaption;
    std::array<int, OptionTableSize + 1> OptionIsList{};
    std::array<std::string, OptionTableSize + 1> OptionSwitch;
    std::array<int, OptionTableSize + 1> ListItemCount{};
    // [choice j][option i]
    std::array<std::array<std::string, MaxListOption + 1>, MaxChoices + 1> ListItemName;
    std::array<std::array<std::string, MaxListOption + 1>, MaxChoices + 1> ListItemSwitch;

    bool folderMode() const { return CommandMode.get() > 2; }
    // Only options 1 to 30 can be lists: the choice tables hold no more.
    bool isList(int option) const {
        return option >= 1 && option <= MaxListOption &&
               OptionIsList[static_cast<std::size_t>(option)] == 1;
    }
    // The counts as loops use them: never beyond the tables, whatever was stored.
    int optionCount() const {
        return static_cast<int>(std::clamp<long long>(OptionCount.get(), 0, MaxOptions));
    }
    int extCount() const {
        return static_cast<int>(std::clamp<long long>(ExtCount.get(), 0, MaxExtensions));
    }
};

} // namespace pelox::textfiles
