#include "launchfile/short_name.h"

#include "platform/names.h"
#include "textfiles/utf8.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <unordered_set>
#include <utility>

namespace pelox::launchfile {
namespace {

using Characters = std::vector<std::string_view>;

// Whole characters, so a cut never splits one: UTF-8 sequences when the text is well-formed UTF-8
// through and through, single bytes otherwise (a name in some other code page, or an overlong
// form or a surrogate, which no UTF-8 text holds).
Characters characters(std::string_view text) {
    Characters result;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = textfiles::utf8SequenceLength(text.substr(at));
        if (length == 0) {
            result.clear();
            for (std::size_t i = 0; i < text.size(); ++i)
                result.push_back(text.substr(i, 1));
            return result;
        }
        result.push_back(text.substr(at, length));
        at += length;
    }
    return result;
}

std::string join(Characters::const_iterator begin, Characters::const_iterator end) {
    std::string text;
    for (auto it = begin; it != end; ++it)
        text.append(*it);
    return text;
}

// The first 6 characters of the head when the name is to be shortened.
std::optional<std::string> shortHead(std::string_view romName) {
    Characters name = characters(romName);
    if (name.size() <= 4 + 8)
        return std::nullopt;
    if (name[5] == " ")
        name[5] = name[6];
    return join(name.begin(), name.begin() + 6);
}

std::string shortForm(const std::string& head, int number, std::string_view extension) {
    std::string name = head + "~" + std::to_string(number) + ".";
    name.append(extension);
    return name;
}

} // namespace

std::string romExtension(std::string_view fileName) {
    const Characters name = characters(fileName);
    Characters tail(name.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, name.size())),
                    name.end());
    if (!tail.empty() && tail.front() == ".")
        tail.erase(tail.begin());
    if (tail.size() >= 2 && tail[1] == ".")
        tail.erase(tail.begin(), tail.begin() + 2);
    return join(tail.begin(), tail.end());
}

RomEntry fileRomEntry(std::string_view fileName) {
    return {std::string(fileName), std::string(fileName), romExtension(fileName)};
}

RomEntry folderRomEntry(std::string_view folderName, std::string_view extension) {
    std::string romName(folderName);
    std::erase(romName, ' ');
    return {std::string(folderName), std::move(romName), std::string(extension)};
}

std::vector<std::string> shortRomNames(const std::vector<RomEntry>& listing) {
    std::vector<std::size_t> order(listing.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return platform::lessNoCase(listing[a].name, listing[b].name);
    });

    // A number whose name an entry already goes by is skipped, so the launcher cannot take
    // that entry for this one.
    std::unordered_set<std::string> taken;
    for (const RomEntry& entry : listing) {
        taken.insert(platform::toLower(entry.name));
        taken.insert(platform::toLower(entry.romName));
    }

    std::map<std::pair<std::string, std::string>, int> nextNumber;
    std::vector<std::string> names(listing.size());
    for (const std::size_t i : order) {
        const RomEntry& entry = listing[i];
        const std::optional<std::string> head = shortHead(entry.romName);
        if (!head) {
            names[i] = entry.romName;
            continue;
        }
        int& next = nextNumber[{platform::toLower(*head), platform::toLower(entry.extension)}];
        int number = std::max(next, 1);
        while (taken.contains(platform::toLower(shortForm(*head, number, entry.extension))))
            ++number;
        names[i] = shortForm(*head, number, entry.extension);
        next = number + 1;
    }
    return names;
}

std::string shortRomName(const RomEntry& chosen, const std::vector<RomEntry>& listing) {
    const auto found = std::find_if(listing.begin(), listing.end(), [&](const RomEntry& entry) {
        return entry.name == chosen.name;
    });
    if (found != listing.end())
        return shortRomNames(listing)[static_cast<std::size_t>(found - listing.begin())];
    std::vector<RomEntry> withChosen(listing);
    withChosen.push_back(chosen);
    return shortRomNames(withChosen).back();
}

std::string shortNameExtension(std::string_view romName) {
    const Characters name = characters(romName);
    if (name.size() < 6 + 3 || name[6] != "~")
        return {};
    std::size_t at = 7;
    while (at < name.size() && name[at].size() == 1 && name[at][0] >= '0' && name[at][0] <= '9')
        ++at;
    if (at == 7 || at >= name.size() || name[at] != ".")
        return {};
    return join(name.begin() + static_cast<std::ptrdiff_t>(at) + 1, name.end());
}

bool keepsItsName(const RomEntry& entry) {
    return !shortHead(entry.romName);
}

std::string numberingPrefix(std::string_view romName) {
    // Five bytes hold at most five characters, so every name sharing the first five
    // characters shares them, however its characters are counted.
    return std::string(romName.substr(0, 5));
}

bool beginsWithPrefix(std::string_view listedName, std::string_view prefix, bool withoutBlanks) {
    std::size_t at = 0;
    for (const char c : prefix) {
        while (withoutBlanks && at < listedName.size() && listedName[at] == ' ')
            ++at;
        if (at == listedName.size() ||
            platform::lowerAscii(listedName[at]) != platform::lowerAscii(c))
            return false;
        ++at;
    }
    return true;
}

} // namespace pelox::launchfile
