#include "textfiles/line_writer.h"

#include "platform/platform_error.h"
#include "platform/safe_write.h"
#include "textfiles/file_error.h"

namespace pelox::textfiles {

void LineWriter::open(const std::string& path) {
    try {
        platform::checkReplaceable(path);
    } catch (const platform::PlatformError& error) {
        throw FileError(error.what());
    }
    path_ = path;
    content_.clear();
    open_ = true;
}

void LineWriter::writeText(std::string_view text) {
    if (!open_)
        throw FileError("no file is open for writing");
    content_.append(text);
    content_.append("\r\n");
}

void LineWriter::writeLines(std::string_view lines) {
    if (!open_)
        throw FileError("no file is open for writing");
    content_.append(lines);
}

std::string LineWriter::printForm(long long n) {
    std::string digits = std::to_string(n);
    if (n < 0)
        return digits + " ";
    return " " + digits + " ";
}

void LineWriter::writeNumber(long long n) {
    writeText(printForm(n));
}

void LineWriter::writeLabelled(std::string_view label, std::string_view text) {
    std::string line(label);
    line.append(text);
    writeField(line);
}

std::string LineWriter::valueForm(const Number& value) {
    return value.empty() ? std::string() : printForm(value.get());
}

void LineWriter::writeValue(const Number& value) {
    writeText(valueForm(value));
}

namespace {

// A comma or a line break would end the field early, leading blanks would be skipped; a quoted
// field runs on to its closing quote, across lines too.
bool needsQuotes(std::string_view text) {
    return text.find_first_of(",\r\n") != std::string_view::npos || text.starts_with(' ');
}

} // namespace

// A field is quoted whole or not at all, so a double quote where it would open or close one
// cannot be read back.
bool LineWriter::canCarry(std::string_view text) {
    const bool quote = text.find('"') != std::string_view::npos;
    return !text.starts_with('"') && !(quote && needsQuotes(text));
}

void LineWriter::writeField(std::string_view text) {
    // stop before the file is damaged
    if (!canCarry(text))
        throw FileError("\"" + std::string(text) + "\" cannot be stored: it holds a double quote");
    if (needsQuotes(text)) {
        std::string quoted = "\"";
        quoted.append(text);
        quoted.append("\"");
        writeText(quoted);
    } else {
        writeText(text);
    }
}

void LineWriter::close() {
    if (!open_)
        return;
    open_ = false;
    try {
        platform::replaceFile(path_, content_);
    } catch (const platform::PlatformError& error) {
        throw FileError(error.what());
    }
}

} // namespace pelox::textfiles
