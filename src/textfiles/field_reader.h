#pragma once

#include "textfiles/number.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelox::textfiles {

// What readNumber found: a number, an empty field, or text that is no number.
struct Field {
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    long long number = 0;
    std::string text;

    // The field as a number; throws FileError for text.
    Number toNumber() const;
};

// An optional sign and decimal digits, blanks around them ignored; nothing for anything else,
// an empty text included.
std::optional<long long> parseWholeNumber(std::string_view text);

// The whole content of a text file, as FieldReader reads it. Throws FileError when it cannot be
// read.
std::string readTextFile(const std::string& path);

// Reads the fields of a text file: leading spaces skipped, a quoted run kept whole, a comma or
// any line end (CR LF, CR, LF) closing the field.
class FieldReader {
public:
    FieldReader() = default;
    explicit FieldReader(const std::string& path) { open(path); }

    void open(const std::string& path); // throws FileError when the file cannot be read
    void openText(std::string content); // reads from memory, as a file holding content

    std::string readText(); // throws FileError when no character remains
    Field readNumber();     // throws FileError when no character remains
    bool atEnd() const { return position_ >= content_.size(); }
    // What is left to read, as it stands.
    std::string_view rest() const { return std::string_view(content_).substr(position_); }
    void close();

private:
    std::string content_;
    std::size_t position_ = 0;
    bool open_ = false;
};

} // namespace pelox::textfiles
