#pragma once

#include <optional>
#include <string>

namespace pelox::vaskit {

// The Debian package that the model files of homeFolder name for the emulator command (as
// pelox.cmd holds it, in capitals): the one package that every such model naming one agrees on.
// Nothing when none names one, when they disagree, or when the folder cannot be read.
std::optional<std::string> packageOfCommand(const std::string& command,
                                            const std::string& homeFolder);

} // namespace pelox::vaskit
