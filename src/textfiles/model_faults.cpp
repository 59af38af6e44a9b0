/*
 * Judges single fields of a model file and words the faults, keeping no state between calls. The
 * model reader passes in a field, with its line number where a fault may result, and decides
 * itself whether and when to report the answer. Some functions only recognise a field: a keyword,
 * a package line, a likely extension. Others return a finished fault made of the line, what is
 * wrong and what to write instead. Messages quote the field through shown(), which keeps them
 * short and on one line.
 */
#include "textfiles/model_faults.h"

#include "platform/folders.h"
#include "platform/names.h"

#include <algorithm>
#include <array>
#include <vector>

namespace pelox::textfiles::faults {
namespace {

constexpr std::size_t ShownLength = 40;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the caller's characters and must not outlive them; text of blanks
// alone gives an empty view.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Spelt-out ranges keep this free of the locale and let it take negative char values, which
// std::isalnum does not allow.
bool isAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Letters inserted, dropped or changed to turn a into b.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // One row stands in for the whole table: after pass i, row[j] is the distance from the first i
    // letters of a to the first j of b. diagonal saves the value of the previous row that the last
    // step overwrote. "-extensions" against "-extentions" gives 1, for one changed letter.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string alone(std::string_view keyword) {
    std::string text = "write " + std::string(keyword) + " alone on its line";
    if (keyword == ExtensionsKeyword)
        text += " (the keyword is spelt so)";
    return text;
}

} // namespace

// Only case is ignored. A keyword with blanks after it is not one here, and the reader then tries
// meantKeyword on it.
bool isKeyword(std::string_view field) {
    const std::string lower = platform::toLower(field);
    return std::find(Keywords.begin(), Keywords.end(), lower) != Keywords.end();
}

bool isPackageLine(std::string_view field) {
    // The label without its colon, so that blanks may stand before the colon: "debian package : x"
    // is accepted, "debian packages: x" is not.
    constexpr std::string_view words = PackageLabel.substr(0, PackageLabel.size() - 1);
    const std::string lower = platform::toLower(field);
    if (!std::string_view(lower).starts_with(platform::toLower(words)))
        return false;
    return trimmed(std::string_view(lower).substr(words.size())).starts_with(':');
}

std::optional<std::string> packageNamed(std::string_view field) {
    if (!isPackageLine(field))
        return std::nullopt;
    // isPackageLine has made sure of a colon, and the label's words hold none, so the first one
    // found ends the label. The name comes from the field as written, not from a lowered copy:
    // "Mgba-sdl" is refused rather than corrected.
    const std::string_view name = trimmed(field.substr(field.find(':') + 1));
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    };
    if (name.size() < 2 || !std::all_of(name.begin(), name.end(), allowed) ||
        !isAlphanumeric(name.front()))
        return std::nullopt;
    return std::string(name);
}

std::string shown(std::string_view text) {
    const std::size_t lineEnd = text.find_first_of("\r\n");
    const bool cut = lineEnd != std::string_view::npos || text.size() > ShownLength;
    // With no line end, lineEnd is npos, the largest value, and the minimum is ShownLength. cut
    // has to be worked out before this line shortens the text.
    text = text.substr(0, std::min(lineEnd, ShownLength));
    std::string quoted = "\""; // built by appending: GCC 12 warns falsely of "\"" + text
    quoted.append(text);
    quoted += cut ? "...\"" : "\"";
    return quoted;
}

std::optional<std::string_view> meantKeyword(std::string_view field) {
    const std::string word = platform::toLower(trimmed(field));
    // short words are too near every keyword to say anything
    if (word.size() < 4)
        return std::nullopt;
    // The first keyword that fits wins, and the returned view points at the constant, not at
    // field. A word opening with "-" fits when it begins a keyword or runs on past one, as
    // "-emulator command x" does; other words need a distance of at most 2. The length tests add 2
    // instead of subtracting, as unsigned sizes would wrap, and they spare the distance for words
    // that are clearly too long or short.
    for (const std::string_view keyword : Keywords) {
        const bool partOf =
            word.front() == '-' && (keyword.starts_with(word) || word.starts_with(keyword));
        const bool nearly = word.size() + 2 >= keyword.size() &&
                            word.size() <= keyword.size() + 2 && editDistance(word, keyword) <= 2;
        if (partOf || nearly)
            return keyword;
    }
    return std::nullopt;
}

ModelFault misspeltKeyword(std::string_view field, std::string_view keyword, int line) {
    // True when the trimmed field is the exact keyword, so the blanks alone kept the reader from
    // matching it.
    const bool blanks = platform::toLower(trimmed(field)) == keyword;
    return {line,
            shown(field) + " is no keyword" + (blanks ? " for the blanks around it" : "") +
                ", so the line is skipped as a comment",
            alone(keyword)};
}

// The tests run in order and the first that hits gives the only fault, so a dotted extension is
// never also called too long. An empty extension passes them all; the reader reports that itself.
std::optional<ModelFault> extensionFault(std::string_view extension, int line) {
    const std::string as = "the extension " + shown(extension);
    if (extension.find('.') != std::string_view::npos) {
        // Strips a leading "*." so the advice can name the extension: "*.rom" leads to "write rom,
        // without the dot". When nothing remains, the advice is general.
        std::string_view bare = trimmed(extension);
        while (!bare.empty() && (bare.front() == '*' || bare.front() == '.'))
            bare.remove_prefix(1);
        return ModelFault{line, as + " has a dot, so it lists no file",
                          bare.empty() ? "write the extension without the dot"
                                       : "write " + std::string(bare) + ", without the dot"};
    }
    if (std::any_of(extension.begin(), extension.end(), isBlank)) {
        std::string bare(extension);
        std::erase_if(bare, isBlank);
        return ModelFault{line, as + " holds a blank, so it lists no file",
                          "write " + bare + " without blanks"};
    }
    if (extension.size() > 3)
        return ModelFault{line,
                          as + " is longer than three characters, and GO takes the last three of "
                               "a file's name as its extension, so it starts no file listed for it",
                          "leave it out, or give such files an extension of three characters"};
    return std::nullopt;
}

std::optional<ModelFault> commandFault(std::string_view command, int line) {
    const std::string as = "the command " + shown(command);
    if (command.empty())
        return ModelFault{line, "the command is empty, so GO has no program to run",
                          "write the program's name, such as dosbox"};
    if (!platform::isPlainName(command)) {
        // The last component is suggested only if it passes the plain-name test too.
        const std::string name = platform::lastComponent(command);
        return ModelFault{line,
                          as + " names a folder, and the launcher runs a plain program name only",
                          (platform::isPlainName(name) ? "write " + name
                                                       : std::string("write the program's name")) +
                              ", and the folder as the emulator folder"};
    }
    // back() needs a character to look at, which the empty test above guarantees.
    if (isBlank(command.back()))
        return ModelFault{line,
                          as + " ends in a blank, which the launcher takes as part of its name",
                          "write it without the blank"};
    return std::nullopt;
}

bool looksLikeExtension(std::string_view field) {
    // all_of is true for an empty range, so the empty field has to be ruled out first.
    return !field.empty() && field.size() <= 3 &&
           std::all_of(field.begin(), field.end(), isAlphanumeric);
}

} // namespace pelox::textfiles::faults
