#include "vaskit/emulator_package.h"

#include "error/error.h"
#include "platform/folders.h"
#include "platform/names.h"
#include "platform/wildcard.h"
#include "textfiles/emulator_model.h"
#include "textfiles/model_file.h"

#include <memory>

namespace pelox::vaskit {

std::optional<std::string> packageOfCommand(const std::string& command,
                                            const std::string& homeFolder) {
    std::vector<std::string> models;
    try {
        models = platform::listFiles(
            homeFolder, platform::Pattern(std::string("*") + textfiles::ModelExtension));
    } catch (const Error&) {
        return std::nullopt; // a hint only: the reason the launch failed is said all the same
    }
    std::optional<std::string> package;
    for (const std::string& name : models) {
        // tables of its own: a command left by another model must not count for this one
        const auto model = std::make_unique<textfiles::EmulatorModel>();
        textfiles::ModelReadResult read;
        try {
            read = textfiles::readModelFile(platform::joinPath(homeFolder, name), *model);
        } catch (const Error&) {
            continue; // a model that cannot be read names nothing
        }
        if (!read.debianPackage || !platform::equalsNoCase(model->EmuCommand, command))
            continue;
        if (package && *package != *read.debianPackage)
            return std::nullopt;
        package = read.debianPackage;
    }
    return package;
}

} // namespace pelox::vaskit
