#include "platform/names.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pelox::platform {
namespace {

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Names are compared eight bytes at a time: most of a listing's comparisons pass over a long
// run the two names share ("Game Title 1...").
constexpr std::uint64_t EachByte = 0x0101010101010101ULL;

std::uint64_t eightBytes(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint64_t fourBytes(const char* bytes) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Each byte of word lowered as lowerAscii lowers it, none reaching into the next.
std::uint64_t lowerEach(std::uint64_t word) {
    const std::uint64_t seven = word & (0x7F * EachByte);
    const std::uint64_t fromA = seven + (0x80 - 'A') * EachByte;     // top bit: at least 'A'
    const std::uint64_t pastZ = seven + (0x80 - 'Z' - 1) * EachByte; // top bit: beyond 'Z'
    const std::uint64_t capital = fromA & ~pastZ & ~word & (0x80 * EachByte);
    return word | (capital >> 2); // 0x80 >> 2 is the 0x20 between 'A' and 'a'
}

// Whether the first byte (in memory order) where the words differ is smaller in x.
bool firstDifferenceLess(std::uint64_t x, std::uint64_t y) {
    if constexpr (std::endian::native == std::endian::big) {
        return x < y;
    } else {
        const int shift = std::countr_zero(x ^ y) & ~7;
        return ((x >> shift) & 0xFF) < ((y >> shift) & 0xFF);
    }
}

// -1, 0 or 1 as the first length bytes of a and b compare lowered, as unsigned bytes.
int compareLowered(const char* a, const char* b, std::size_t length) {
    if (length < 8) {
        if (length < 4) {
            for (std::size_t at = 0; at < length; ++at) {
                const auto x = static_cast<unsigned char>(lowerAscii(a[at]));
                const auto y = static_cast<unsigned char>(lowerAscii(b[at]));
                if (x != y)
                    return x < y ? -1 : 1;
            }
            return 0;
        }
        // the first four and the last four, which may overlap
        for (const std::size_t at : {std::size_t{0}, length - 4}) {
            const std::uint64_t x = lowerEach(fourBytes(a + at));
            const std::uint64_t y = lowerEach(fourBytes(b + at));
            if (x != y)
                return firstDifferenceLess(x, y) ? -1 : 1;
        }
        return 0;
    }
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

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compareLowered(a.data(), b.data(), a.size()) == 0;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool lessNoCase(std::string_view a, std::string_view b) {
    if (const int order = compareLowered(a.data(), b.data(), std::min(a.size(), b.size())))
        return order < 0;
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

std::uint64_t orderKey(std::string_view name, std::size_t at) {
    std::uint64_t word = 0;
    if (at + 8 <= name.size())
        word = eightBytes(name.data() + at);
    else if (at < name.size())
        std::memcpy(&word, name.data() + at, name.size() - at);
    word = lowerEach(word);
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t key = 0; // the first byte the highest
        for (int i = 0; i < 8; ++i, word >>= 8)
            key = key << 8 | (word & 0xFF);
        return key;
    } else {
        return word;
    }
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
