/*
 * Matches file names against a list of wildcards. The constructor cuts the text at semicolons and
 * stores each part in lower case, which globMatch relies on, since it folds only the name. The
 * first wildcard that fits decides.
 */
#include "platform/wildcard.h"

#include "platform/names.h"

namespace pelox::platform {
namespace {

// Iterative glob with one back-track point: linear in practice, never exponential.
bool globMatch(std::string_view wildcard, std::string_view name) {
    std::size_t w = 0, n = 0;
    std::size_t starW = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (w < wildcard.size() && wildcard[w] == '*') {
            starW = w++;
            starN = n;
        } else if (w < wildcard.size() &&
                   (wildcard[w] == '?' || wildcard[w] == lowerAscii(name[n]))) {
            ++w;
            ++n;
        } else if (starW != std::string_view::npos) {
            // The last star takes one more character and matching resumes behind it: "*ab" on
            // "aab" fails at the second a, then starts again from there and fits.
            w = starW + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over match an empty rest.
    while (w < wildcard.size() && wildcard[w] == '*')
        ++w;
    return w == wildcard.size();
}

} // namespace

Pattern::Pattern(std::string_view patterns) : text_(patterns) {
    std::size_t start = 0;
    // A text of only blanks and semicolons leaves no wildcard, and then no name matches.
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string_view::npos)
            end = patterns.size();
        std::string_view part = patterns.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty()) {
            Wildcard wildcard{toLower(part)};
            // "*.rom" qualifies, "*.r?m" and "*.*" do not; a lone "*" does, with an empty tail.
            wildcard.ending = part.front() == '*' && part.find_first_of("*?", 1) == part.npos;
            wildcards_.push_back(std::move(wildcard));
        }
        start = end + 1;
    }
}

bool Pattern::matches(std::string_view name) const {
    for (const auto& [wildcard, ending] : wildcards_) {
        // the glob would try the tail at every place of the name
        if (ending ? endsWithNoCase(name, std::string_view(wildcard).substr(1))
                   : globMatch(wildcard, name))
            return true;
        // Tried again without the ".*": "readme.*" becomes "readme", and "*.*" becomes "*".
        if (wildcard.size() >= 2 && wildcard.ends_with(".*") &&
            globMatch(std::string_view(wildcard).substr(0, wildcard.size() - 2), name))
            return true;
    }
    return false;
}

// An empty list gives an empty pattern, which matches no name.
std::string extensionPattern(const std::vector<std::string>& extensions) {
    std::string pattern;
    for (const std::string& extension : extensions) {
        if (!pattern.empty())
            pattern += ";";
        pattern += "*." + extension;
    }
    return pattern;
}

} // namespace pelox::platform
