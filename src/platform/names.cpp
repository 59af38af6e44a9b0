#include "platform/names.h"

#include "platform/internal.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <random>

namespace pelox::platform {
namespace {

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr std::string_view Letters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// --- sortByName: the names are ordered by eight lowered bytes at a time, held as one number
// beside each name's place, so that most steps of the sort compare numbers in one array rather
// than names spread over memory; only names whose bytes so far are all alike go on to the next
// eight.

struct Keyed {
    std::uint64_t key; // eight lowered bytes from the depth reached, the first the highest
    std::uint32_t index;
};

constexpr std::ptrdiff_t FewNames = 32;

// Sorts range, whose names all agree without regard to case in their first depth bytes.
void sortFrom(const std::vector<std::string>& names, Keyed* begin, Keyed* end, std::size_t depth) {
    const auto less = [&](const Keyed& a, const Keyed& b) {
        return lessNoCase(names[a.index], names[b.index]);
    };
    if (end - begin <= FewNames) {
        std::sort(begin, end, less);
        return;
    }
    bool alike = true;
    for (Keyed* item = begin; item != end; ++item) {
        item->key = orderKey(names[item->index], depth);
        alike = alike && item->key == begin->key;
    }
    if (!alike)
        std::sort(begin, end, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    // A smaller key means a smaller name; names of one key differ only beyond these bytes, but
    // one that ends within them is lowered bytes of the others with nothing after.
    for (Keyed* run = begin; run != end;) {
        Keyed* const runEnd =
            std::find_if(run, end, [&](const Keyed& item) { return item.key != run->key; });
        Keyed* const longer = std::partition(
            run, runEnd, [&](const Keyed& item) { return names[item.index].size() <= depth + 8; });
        std::sort(run, longer, less);
        if (runEnd - longer > 1)
            sortFrom(names, longer, runEnd, depth + 8);
        run = runEnd;
    }
}

} // namespace

int detail::compareLoweredLong(const char* a, const char* b, std::size_t length) {
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        const std::uint64_t x = lowerEach(eightBytes(a + at));
        const std::uint64_t y = lowerEach(eightBytes(b + at));
        if (x != y)
            return firstDifferenceLess(x, y) ? -1 : 1;
    }
    if (at < length) {
        // the last eight, overlapping what was found equal
        const std::uint64_t x = lowerEach(eightBytes(a + length - 8));
        const std::uint64_t y = lowerEach(eightBytes(b + length - 8));
        if (x != y)
            return firstDifferenceLess(x, y) ? -1 : 1;
    }
    return 0;
}

std::string toLower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), lowerAscii);
    return result;
}

std::string toUpper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), upperAscii);
    return result;
}

std::string randomLetters(std::size_t count) {
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, Letters.size() - 1);
    std::string letters(count, ' ');
    for (char& c : letters)
        c = Letters[pick(source)];
    return letters;
}

bool isRandomName(std::string_view name, std::string_view prefix, std::size_t count) {
    return name.size() == prefix.size() + count && name.starts_with(prefix) &&
           name.substr(prefix.size()).find_first_not_of(Letters) == std::string_view::npos;
}

void sortByName(std::vector<std::string>& names) {
    if (static_cast<std::ptrdiff_t>(names.size()) <= FewNames || names.size() > UINT32_MAX) {
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
        return;
    }
    std::vector<Keyed> order(names.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i].index = i;
    sortFrom(names, order.data(), order.data() + order.size(), 0);
    // Each name moved once, along the cycles of the order; a place done points at itself.
    for (std::uint32_t start = 0; start < order.size(); ++start) {
        if (order[start].index == start)
            continue;
        std::string held = std::move(names[start]);
        std::uint32_t at = start;
        while (order[at].index != start) {
            const std::uint32_t from = order[at].index;
            names[at] = std::move(names[from]);
            order[at].index = at;
            at = from;
        }
        names[at] = std::move(held);
        order[at].index = at;
    }
}

} // namespace pelox::platform
