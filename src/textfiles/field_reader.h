#pragma once

#include "textfiles/number.h"

#include <cstddef>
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

// The most a model file, a settings file or pelox.ini may hold. The fullest model the tables take
// (50 options, 30 lists of 50 choices, long texts) stays far below it and real ones are a few
// KiB; a file past it is none of ours, and a 2 GB one must not be read into memory.
inline constexpr std::size_t MaxTextFileSize = std::size_t{1} << 20;

// The whole content of a text file, as FieldReader reads it: a regular file of at most
// MaxTextFileSize bytes. Throws FileTooLarge past that, FileError when it cannot be read.
std::string readTextFile(const std::string& path);

// Where the last field read stood in its file, for what is said about it.
struct FieldPlace {
    int line = 0;             // the line it starts on, from 1
    int endLine = 0;          // the line it ends on: later only when a quote ran past its line
    bool afterComma = false;  // a comma on its line came before it
    bool beforeComma = false; // a comma ended it
    bool openQuote = false;   // a quote opened it and did not close on its line
    bool quoteToEnd = false;  // nor anywhere: the field runs to the end of the file
};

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
    // The last field read; nothing read yet gives line 0.
    const FieldPlace& place() const { return place_; }
    void close();

private:
    int lineEndsIn(std::size_t from, std::size_t to) const;

    std::string content_;
    std::size_t position_ = 0;
    bool open_ = false;
    int line_ = 1; // the line of position_
    FieldPlace place_;
};

} // namespace pelox::textfiles
