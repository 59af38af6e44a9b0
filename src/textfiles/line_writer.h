#pragma once

#include "textfiles/number.h"

#include <string>
#include <string_view>

namespace pelox::textfiles {

// Writes a text file line by line, each line ended by CR LF. The file is put in place whole on
// close(), so a failed write leaves any earlier file as it was; without close() nothing changes.
class LineWriter {
public:
    LineWriter() = default;
    explicit LineWriter(const std::string& path) { open(path); }

    void open(const std::string& path); // throws FileError when the file cannot be written
    void writeText(std::string_view text);
    void writeLines(std::string_view lines); // as they stand, their own line ends included
    void writeNumber(long long n);           // print form: "-" or a blank, the digits, a blank
    void writeLabelled(std::string_view label, std::string_view text);
    void writeValue(const Number& value);
    // Text that must read back as one field: quoted when a comma, a line break or leading blanks
    // would otherwise split or trim it. Throws FileError for text no field can carry (a double
    // quote at its start, or one in a text that needs quoting).
    void writeField(std::string_view text);
    // Whether writeField can store text so that it reads back as it is.
    static bool canCarry(std::string_view text);
    void close(); // throws FileError when the file cannot be put in place

    const std::string& content() const { return content_; }

    static std::string printForm(long long n);
    // A number's print form, or the empty text of an empty value: a line as writeValue writes it.
    static std::string valueForm(const Number& value);

private:
    std::string path_;
    std::string content_;
    bool open_ = false;
};

} // namespace pelox::textfiles
