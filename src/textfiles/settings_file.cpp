/*
 * Reads and writes an emulator's settings as plain fields in a fixed order: a header, the emulator
 * folder, the ROM folder, then a tick for each option, followed by a choice where the option is a
 * list. Nothing in the file labels a field, so the model alone says what each one means, and the
 * reader, the writer and the field count in linesAfterOptions must all walk the options in the
 * same way. Text after the last option can be fetched with linesAfterOptions and handed back to
 * writeSettingsFile, which puts it at the end again.
 */
#include "textfiles/settings_file.h"

#include "platform/folders.h"
#include "textfiles/field_reader.h"
#include "textfiles/file_error.h"
#include "textfiles/line_writer.h"

#include <algorithm>

namespace pelox::textfiles {
namespace {

std::string header(const std::string& modelFileName) {
    return "**** " + modelFileName + " config file ****";
}

// Shared by the file and in-memory readers. A field that is no number is reported and reading goes
// on; the end of the file stops it. Either one clears readInFull.
SettingsReadResult readSettings(FieldReader& reader, const std::string& name,
                                const EmulatorModel& model, EmulatorSettings& settings) {
    SettingsReadResult result;
    auto fail = [&](const std::string& why) {
        result.readInFull = false;
        result.failures.push_back(name + ": " + why);
    };
    // One read; false once the file has ended, after which every read fails.
    auto readText = [&](std::string& into) {
        if (reader.atEnd())
            return false;
        into = reader.readText();
        return true;
    };
    // A bad number still returns true: its field has been used up, so the next read stays in step
    // with the options.
    auto readNumber = [&](int& into, int fallback) {
        if (reader.atEnd())
            return false;
        const Field field = reader.readNumber();
        if (field.kind == Field::Kind::Text) {
            fail("\"" + field.text + "\" is not a number");
            into = fallback;
        } else {
            // The clamp comes before the cast so the value fits an int: 5000000 is stored as
            // 1000000. An empty number counts as 0.
            into =
                static_cast<int>(std::clamp<long long>(field.toNumber().get(), -1000000, 1000000));
        }
        return true;
    };

    // What the file does not reach is unset, not as an earlier emulator left it: no tick, and
    // no chosen item, which a save writes as choice 0.
    auto unsetFrom = [&](int first) {
        // Options are numbered from 1, so slot 0 is left alone.
        for (int i = first; i <= model.optionCount(); ++i) {
            settings.OptionTick[static_cast<std::size_t>(i)] = 0;
            settings.OptionChoice[static_cast<std::size_t>(i)] = 0;
        }
    };
    std::string dropped;
    if (!readText(dropped) || !readText(settings.EmuDir) || !readText(settings.RomDir)) {
        fail("the file ends before the ROM folder");
        unsetFrom(1);
        return result;
    }
    for (int i = 1; i <= model.optionCount(); ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // With three options and a file that ends after the second, options 1 and 2 keep what was
        // read and option 3 is unset.
        if (!readNumber(settings.OptionTick[slot], 0)) {
            fail("the file ends before option " + std::to_string(i));
            unsetFrom(i);
            break;
        }
        // a choice that is no number leaves the list without one, which a save writes as 0
        if (model.isList(i) && !readNumber(settings.OptionChoice[slot], 0)) {
            // The tick of this option was read and stays; only its choice is cleared, and
            // unsetting starts at the next option.
            fail("the file ends before the choice of option " + std::to_string(i));
            settings.OptionChoice[slot] = 0;
            unsetFrom(i + 1);
            break;
        }
    }
    return result;
}

} // namespace

// Cuts the last four characters, whatever they are, so "abc.mdl" gives "abc" plus the settings
// extension. The length check keeps the unsigned subtraction from wrapping round.
std::string settingsNameFor(const std::string& modelFileName) {
    if (modelFileName.size() < 4)
        throw FileError("\"" + modelFileName + "\" is too short to name a model file");
    return modelFileName.substr(0, modelFileName.size() - 4) + SettingsExtension;
}

// The result holds the folders as they were written, which can differ from those in settings, and
// lists in notStored those that could not be.
SettingsWriteResult writeSettingsFile(const std::string& path, const std::string& modelFileName,
                                      const EmulatorSettings& settings, const EmulatorModel& model,
                                      const EmulatorSettings& stored, std::string_view keptLines) {
    SettingsWriteResult result;
    LineWriter writer(path);
    // The header is never read back: its double quotes may go.
    std::string title = header(modelFileName);
    if (!LineWriter::canCarry(title))
        std::erase(title, '"');
    writer.writeField(title);
    auto writeFolder = [&](const std::string& folder, const std::string& before,
                           std::string& written) {
        written = folder;
        if (!LineWriter::canCarry(folder)) {
            result.notStored.push_back(folder);
            // Falls back to the folder stored before, or to an empty line if that cannot be
            // written either. A line is written in every case, as leaving it out would shift all
            // later fields.
            written = LineWriter::canCarry(before) ? before : std::string();
        }
        writer.writeField(written);
    };
    writeFolder(settings.EmuDir, stored.EmuDir, result.EmuDir);
    writeFolder(settings.RomDir, stored.RomDir, result.RomDir);
    for (int i = 1; i <= model.optionCount(); ++i) {
        const auto slot = static_cast<std::size_t>(i);
        writer.writeNumber(settings.OptionTick[slot]);
        if (model.isList(i))
            writer.writeNumber(settings.OptionChoice[slot]);
    }
    writer.writeLines(keptLines);
    writer.close();
    result.content = writer.content();
    return result;
}

std::string linesAfterOptions(const std::string& path, const EmulatorModel& model) {
    FieldReader reader(path);
    // A model with one plain option and one list has 3 + 1 + 2 = 6 fields to skip.
    int fields = 3; // the header and the two folders
    for (int i = 1; i <= model.optionCount(); ++i)
        fields += model.isList(i) ? 2 : 1;
    // A file that ends within these fields has nothing after the options, so the result is empty.
    for (int k = 0; k < fields; ++k) {
        if (reader.atEnd())
            return {};
        reader.readText();
    }
    return std::string(reader.rest());
}

// Lists start at choice 1, since 0 stands for no chosen item.
EmulatorSettings defaultSettings(const std::string& homeFolder) {
    EmulatorSettings settings;
    settings.EmuDir = homeFolder;
    settings.RomDir = homeFolder;
    settings.OptionChoice.fill(1);
    return settings;
}

SettingsReadResult readSettingsFile(const std::string& path, const EmulatorModel& model,
                                    EmulatorSettings& settings) {
    FieldReader reader(path);
    SettingsReadResult result =
        readSettings(reader, platform::lastComponent(path), model, settings);
    reader.close();
    return result;
}

SettingsReadResult readSettingsText(std::string content, const std::string& name,
                                    const EmulatorModel& model, EmulatorSettings& settings) {
    FieldReader reader;
    reader.openText(std::move(content));
    return readSettings(reader, name, model, settings);
}

} // namespace pelox::textfiles
