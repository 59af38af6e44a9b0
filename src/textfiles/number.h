#pragma once

#include <compare>
#include <optional>

namespace pelox::textfiles {

// A whole number that may also be empty (read from an empty line); empty compares as 0 and is
// written as an empty line.
class Number {
public:
    Number() = default;
    Number(long long value) : value_(value) {} // NOLINT: numbers convert freely, as in the files

    bool empty() const { return !value_.has_value(); }
    long long get() const { return value_.value_or(0); }
    int toInt() const { return static_cast<int>(get()); }

    friend bool operator==(const Number& a, const Number& b) {
        return a.empty() == b.empty() && a.get() == b.get();
    }

private:
    std::optional<long long> value_;
};

} // namespace pelox::textfiles
