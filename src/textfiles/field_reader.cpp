/*
 * Reads a text as a run of fields, each ended by a comma or a line end, with quotes around those
 * that hold either. open or openText must come first; each readText then takes one field and moves
 * position_ past what closed it, and readNumber sorts that field into empty, number or text.
 * Alongside, line_ counts the lines and place_ records where the last field stood and how it was
 * closed. Failures come out as FileError or FileTooLarge.
 */
#include "textfiles/field_reader.h"

#include "platform/folders.h"
#include "platform/platform_error.h"
#include "platform/small_file.h"
#include "platform/text_encoding.h"
#include "textfiles/file_error.h"

#include <charconv>

namespace pelox::textfiles {
namespace {

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Takes off spaces only; a tab stays and makes a number unreadable.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

// Takes one optional sign and digits, with spaces around them: " +12 " gives 12, while "12a",
// "1.5" and "+-5" give nothing.
std::optional<long long> parseWholeNumber(std::string_view text) {
    const std::string_view digits = trimBlanks(text);
    std::string_view unsignedPart = digits;
    if (!unsignedPart.empty() && (unsignedPart.front() == '+' || unsignedPart.front() == '-'))
        unsignedPart.remove_prefix(1);
    // from_chars would itself accept a '-', so without this check "--5" would be read as a number.
    if (unsignedPart.empty() || unsignedPart.front() < '0' || unsignedPart.front() > '9')
        return std::nullopt;
    long long value = 0;
    const auto [end, error] =
        std::from_chars(unsignedPart.data(), unsignedPart.data() + unsignedPart.size(), value);
    // A number too large for long long is refused, not cut. The sign is put on afterwards, so
    // negating the value cannot overflow.
    if (error != std::errc() || end != unsignedPart.data() + unsignedPart.size())
        return std::nullopt;
    return digits.front() == '-' ? -value : value;
}

// Text that is no number throws only here, so a caller can read a field and look at its kind
// first.
Number Field::toNumber() const {
    switch (kind) {
    case Kind::Empty:
        return {};
    case Kind::Number:
        return number;
    case Kind::Text:
        break;
    }
    throw FileError("\"" + text + "\" is not a number");
}

std::string readTextFile(const std::string& path) {
    try {
        return platform::readSmallFile(path, MaxTextFileSize);
    } catch (const platform::FileTooLarge& error) {
        throw FileTooLarge(error.what(), error.limit());
    } catch (const platform::PlatformError& error) {
        throw FileError(error.what());
    }
}

void FieldReader::open(const std::string& path) {
    openText(readTextFile(path));
}

void FieldReader::openText(std::string content) {
    content_ = std::move(content);
    position_ = 0;
    open_ = true;
    line_ = 1;
    // Cleared so that a comma at the end of an earlier text does not mark the first field of this
    // one as following a comma.
    place_ = {};
}

// CR LF counts as one line end, as the reader consumes it.
int FieldReader::lineEndsIn(std::size_t from, std::size_t to) const {
    // The CR of a CR LF is passed over and its LF counted: "a\r\nb\rc\n" holds three line ends.
    int ends = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (content_[i] == '\n' ||
            (content_[i] == '\r' && (i + 1 >= content_.size() || content_[i + 1] != '\n')))
            ++ends;
    }
    return ends;
}

std::string FieldReader::readText() {
    if (!open_ || atEnd())
        throw FileError(open_ ? "read past the end of the file" : "no file is open");
    while (position_ < content_.size() && content_[position_] == ' ')
        ++position_;
    // Must be read before place_ is cleared on the next line, since it tells how the field before
    // was closed.
    const bool afterComma = place_.beforeComma; // a comma does not end the line
    place_ = {};
    place_.line = line_;
    place_.afterComma = afterComma;

    std::string field;
    if (position_ < content_.size() && content_[position_] == '"') {
        const std::size_t close = content_.find('"', position_ + 1);
        const std::size_t end = close == std::string::npos ? content_.size() : close;
        // Commas and line ends between the quotes belong to the field. With no closing quote it
        // runs to the end of the text.
        field = content_.substr(position_ + 1, end - position_ - 1);
        const int ends = lineEndsIn(position_ + 1, end);
        place_.quoteToEnd = close == std::string::npos;
        place_.openQuote = place_.quoteToEnd || ends > 0;
        line_ += ends;
        position_ = close == std::string::npos ? content_.size() : close + 1;
        // Whatever stands between the closing quote and the next comma or line end is dropped:
        // "AB" x,5 gives AB and then 5.
        while (position_ < content_.size() && content_[position_] != ',' &&
               !isLineEnd(content_[position_]))
            ++position_;
    } else {
        const std::size_t start = position_;
        while (position_ < content_.size() && content_[position_] != ',' &&
               !isLineEnd(content_[position_]))
            ++position_;
        // Spaces before an unquoted field were skipped, but those after it are kept.
        field = content_.substr(start, position_ - start);
    }

    // Taken before the closing line end is counted, so it is the line the field ends on and not
    // the next.
    place_.endLine = line_;
    field = platform::textFromFile(std::move(field)); // a name in a file of older days

    // consume the comma or the line end (CR LF counts as one)
    if (position_ < content_.size()) {
        const char closing = content_[position_++];
        if (closing == '\r' && position_ < content_.size() && content_[position_] == '\n')
            ++position_;
        if (closing == ',')
            place_.beforeComma = true;
        else
            ++line_;
    }
    return field;
}

Field FieldReader::readNumber() {
    Field field;
    field.text = readText();
    // Blanks alone, quoted or not, count as empty rather than as text.
    if (trimBlanks(field.text).empty()) {
        field.kind = Field::Kind::Empty;
    } else if (const std::optional<long long> number = parseWholeNumber(field.text)) {
        field.kind = Field::Kind::Number;
        field.number = *number;
    } else {
        field.kind = Field::Kind::Text;
    }
    return field;
}

void FieldReader::close() {
    content_.clear();
    position_ = 0;
    open_ = false;
    line_ = 1;
    place_ = {};
}

} // namespace pelox::textfiles
