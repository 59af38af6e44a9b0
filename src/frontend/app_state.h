#pragma once

#include "textfiles/emulator_model.h"
#include "textfiles/number.h"
#include "textfiles/settings_file.h"

#include <array>
#include <string>

namespace pelox::frontend {

inline constexpr int PageSize = 8; // the options one page shows

// All window-level state, one instance. The tables are used from position 1 and never cleared.
struct AppState : textfiles::EmulatorModel, textfiles::EmulatorSettings {
    static constexpr int MaxEmulators = 100;

    std::array<std::string, MaxEmulators + 1> ModelFile; // model file names, in File2 order
    int EmuCount = 0;
    textfiles::Number EmuIndex; // 1-based; 0 or empty when there is none
    int PageStart = 1;          // the option shown in the first row: 1, 9, 17 or 25

    // The current model file name, empty when EmuIndex is outside the list.
    std::string currentModelFile() const {
        const long long index = EmuIndex.get();
        return index >= 1 && index <= MaxEmulators ? ModelFile[static_cast<std::size_t>(index)]
                                                   : std::string();
    }
};

} // namespace pelox::frontend
