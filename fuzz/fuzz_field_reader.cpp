// FieldReader over any bytes: readText and readNumber in turn until atEnd. Every read must make
// progress, reading past the end must fail cleanly, and whatever LineWriter can write of the
// fields read must read back the same.
#include "fuzz_support.h"
#include "textfiles/field_reader.h"
#include "textfiles/file_error.h"
#include "textfiles/line_writer.h"

#include <charconv>
#include <vector>

using namespace pelox::textfiles;

namespace {

struct Read {
    bool asNumber = false;
    Field field; // for a text read only field.text counts
};

bool throwsFileError(FieldReader& reader, bool asNumber) {
    try {
        if (asNumber)
            reader.readNumber();
        else
            reader.readText();
    } catch (const FileError&) {
        return true;
    }
    return false;
}

// A number read must be what its trimmed text says.
void checkNumber(const Field& field) {
    std::string_view digits = field.text;
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ')
        digits.remove_suffix(1);
    PELOX_FUZZ_CHECK(!digits.empty());
    if (digits.front() == '+')
        digits.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    PELOX_FUZZ_CHECK(error == std::errc() && end == digits.data() + digits.size());
    PELOX_FUZZ_CHECK(value == field.number);
}

bool sameRead(const Read& a, const Read& b) {
    if (!a.asNumber)
        return a.field.text == b.field.text;
    if (a.field.kind != b.field.kind)
        return false;
    switch (a.field.kind) {
    case Field::Kind::Empty:
        return true;
    case Field::Kind::Number:
        return a.field.number == b.field.number;
    case Field::Kind::Text:
        return a.field.text == b.field.text;
    }
    return false;
}

std::vector<Read> readAll(FieldReader& reader, const std::vector<bool>* order, std::size_t limit) {
    std::vector<Read> reads;
    while (!reader.atEnd() && (!order || reads.size() < order->size())) {
        PELOX_FUZZ_CHECK(reads.size() < limit); // each read consumes at least one byte
        Read read;
        read.asNumber = order ? (*order)[reads.size()] : reads.size() % 2 == 1;
        if (read.asNumber)
            read.field = reader.readNumber();
        else
            read.field.text = reader.readText();
        reads.push_back(std::move(read));
    }
    return reads;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = pelox::fuzz::textOf(data, size);
    FieldReader reader;
    reader.openText(input);
    const std::vector<Read> reads = readAll(reader, nullptr, size);
    PELOX_FUZZ_CHECK(reader.atEnd());
    PELOX_FUZZ_CHECK(throwsFileError(reader, false));
    PELOX_FUZZ_CHECK(throwsFileError(reader, true));

    // Write back what the writer can represent, then read it in the same order.
    LineWriter writer(pelox::fuzz::scratchFolder() + "/fields.txt"); // never closed: no file
    std::vector<Read> expected;
    std::vector<bool> order;
    for (const Read& read : reads) {
        PELOX_FUZZ_CHECK(read.field.text.size() <= size);
        if (read.asNumber && read.field.kind == Field::Kind::Number) {
            checkNumber(read.field);
            writer.writeNumber(read.field.number);
        } else if (read.asNumber && read.field.kind == Field::Kind::Empty) {
            writer.writeValue(Number());
        } else if (pelox::fuzz::fieldRoundTrips(read.field.text)) {
            writer.writeField(read.field.text);
        } else {
            continue;
        }
        expected.push_back(read);
        order.push_back(read.asNumber);
    }
    FieldReader again;
    again.openText(writer.content());
    const std::vector<Read> back = readAll(again, &order, writer.content().size() + 1);
    PELOX_FUZZ_CHECK(back.size() == expected.size());
    for (std::size_t i = 0; i < back.size(); ++i)
        PELOX_FUZZ_CHECK(sameRead(expected[i], back[i]));
    PELOX_FUZZ_CHECK(again.atEnd());
    return 0;
}
