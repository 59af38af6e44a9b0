#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelox::platform {

// A file list pattern: one or more wildcards joined by ";" ("*.ROM;*.BIN"), "*" for any run of
// characters and "?" for one. Matching ignores case on every platform, and "name.*" also takes
// a name without extension, as "*.*" takes every file on the platforms with drive letters.
class Pattern {
public:
    explicit Pattern(std::string_view patterns);

    bool matches(std::string_view name) const;
    const std::string& text() const { return text_; }

private:
    struct Wildcard {
        std::string text;    // lower case
        bool ending = false; // "*" and a plain tail: any name that ends so
    };
    std::string text_;
    std::vector<Wildcard> wildcards_;
};

// "*.A;*.B": the pattern that lists the files with these extensions.
std::string extensionPattern(const std::vector<std::string>& extensions);

} // namespace pelox::platform
