/*
 * Writes and reads the small file that names the home folder and the current emulator's index.
 * Writer and reader agree by position alone: header, labelled folder, index, in that order.
 */
#include "textfiles/home_file.h"

#include "textfiles/field_reader.h"
#include "textfiles/line_writer.h"

#include <cstring>

namespace pelox::textfiles {
namespace {

HomeFileFields readFields(FieldReader& reader) {
    HomeFileFields fields;
    if (reader.atEnd())
        return fields;
    // The header is read to get past it; its words are not checked.
    reader.readText();
    if (reader.atEnd())
        return fields;
    fields.homeLine = reader.readText();
    if (reader.atEnd())
        return fields;
    const Field index = reader.readNumber();
    // toNumber would throw for text, so such an index stays unset and the home line is still
    // returned.
    if (index.kind != Field::Kind::Text)
        fields.index = index.toNumber();
    return fields;
}

} // namespace

std::string writeHomeFile(const std::string& path, const std::string& homeFolder,
                          const Number& index) {
    LineWriter writer(path);
    writer.writeText(HomeFileHeader);
    writer.writeLabelled(HomeDirLabel, homeFolder);
    writer.writeValue(index);
    // close() is what puts the file on disk; it leaves the content in place for the return.
    writer.close();
    return writer.content();
}

HomeFileFields readHomeFile(const std::string& path) {
    FieldReader reader(path);
    HomeFileFields fields = readFields(reader);
    reader.close();
    return fields;
}

HomeFileFields readHomeText(std::string content) {
    FieldReader reader;
    reader.openText(std::move(content));
    return readFields(reader);
}

std::string homeFolderOf(const std::string& homeLine) {
    const std::size_t label = std::strlen(HomeDirLabel);
    // "homedir= /games" gives "/games". The length test keeps substr from throwing on a shorter
    // line.
    return homeLine.size() < label ? homeLine : homeLine.substr(label);
}

} // namespace pelox::textfiles
