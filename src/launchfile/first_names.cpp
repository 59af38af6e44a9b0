#include "launchfile/first_names.h"

#include "platform/names.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace pelox::launchfile {
namespace {

constexpr std::size_t BlockBytes = std::size_t{1} << 16;
constexpr std::size_t MostShared = 255;              // what one byte holds
constexpr std::size_t FewNames = 4096;               // put in order by comparing them
constexpr std::size_t Digits = std::size_t{1} << 16; // keys are counted sixteen bits at a time

// The order key of a name against the reference: which side of it the name falls on, where it
// first differs from it (without regard to case) and six lowered bytes from there. Of two names,
// the one with the smaller key comes first in name order; equal keys leave it open.
constexpr int SideShift = 62;
constexpr std::uint64_t Below = 0, Same = 1, Above = 2;
constexpr int FieldShift = 52;
constexpr std::size_t Farthest = 1023; // a difference at or past it is held as "far"
constexpr int ContentShift = 4;
constexpr std::size_t ContentBytes = 6;

// Where a and b first differ in their first length bytes, as they stand and lowered; length
// where they do not.
struct Differences {
    std::size_t exact;
    std::size_t alike;
};

std::size_t firstByteOf(std::uint64_t differ) {
    return static_cast<std::size_t>(std::endian::native == std::endian::little
                                        ? std::countr_zero(differ) / 8
                                        : std::countl_zero(differ) / 8);
}

Differences differences(const char* a, const char* b, std::size_t length) {
    using namespace platform::detail;
    std::size_t exact = length;
    const auto inWord = [&](std::size_t at, std::uint64_t x, std::uint64_t y) {
        if (exact == length)
            exact = at + firstByteOf(x ^ y);
        const std::uint64_t lowerX = lowerEach(x), lowerY = lowerEach(y);
        return lowerX == lowerY ? length : at + firstByteOf(lowerX ^ lowerY);
    };
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        const std::uint64_t x = eightBytes(a + at), y = eightBytes(b + at);
        if (x == y)
            continue;
        if (const std::size_t alike = inWord(at, x, y); alike != length)
            return {exact, alike};
    }
    if (at == length)
        return {exact, length};
    if (length >= 8) {
        // the last eight, overlapping bytes found alike in both ways
        at = length - 8;
        const std::uint64_t x = eightBytes(a + at), y = eightBytes(b + at);
        if (x == y)
            return {exact, length};
        const std::size_t alike = inWord(at, x, y);
        return {exact, alike};
    }
    for (; at < length; ++at) {
        if (a[at] == b[at])
            continue;
        exact = std::min(exact, at);
        if (platform::lowerAscii(a[at]) != platform::lowerAscii(b[at]))
            return {exact, at};
    }
    return {exact, length};
}

// A kept name as it lies in its block.
struct Record {
    std::uint64_t key;
    std::size_t shared; // bytes of the reference it begins with
    std::string_view rest;
    const char* end;
};

Record read(const char* at) {
    Record record{};
    std::memcpy(&record.key, at, sizeof record.key);
    record.shared = static_cast<unsigned char>(at[8]);
    const char* next = at + 9;
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*next++);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            break;
    }
    record.rest = {next, length};
    record.end = next + length;
    return record;
}

std::size_t recordSize(std::size_t restSize) {
    std::size_t size = 9 + 1 + restSize;
    for (std::size_t length = restSize; length >= 0x80; length >>= 7)
        ++size;
    return size;
}

} // namespace

FirstNames::FirstNames(std::size_t count)
    : count_(count), slack_(count / 2 + 64), pruneAt_(count + slack_) {}

std::uint64_t FirstNames::keyOf(std::string_view name, std::size_t& shared) const {
    const auto [exact, alike] =
        differences(name.data(), reference_.data(), std::min(name.size(), reference_.size()));
    shared = std::min(exact, MostShared);
    if (alike == name.size() && alike == reference_.size())
        return Same << SideShift;
    const bool below = alike == name.size() ||
                       (alike < reference_.size() &&
                        static_cast<unsigned char>(platform::lowerAscii(name[alike])) <
                            static_cast<unsigned char>(platform::lowerAscii(reference_[alike])));
    const std::uint64_t field = std::min(alike, Farthest);
    // past the farthest the names are told apart by comparing them
    const std::uint64_t content =
        alike < Farthest ? platform::orderKey(name, alike) >> (64 - 8 * ContentBytes) : 0;
    if (below)
        return Below << SideShift | field << FieldShift | content << ContentShift;
    return Above << SideShift | (Farthest - field) << FieldShift | content << ContentShift;
}

void FirstNames::keep(std::uint64_t key, std::string_view name, std::size_t shared) {
    const std::string_view rest = name.substr(shared);
    const std::size_t size = recordSize(rest.size());
    if (blocks_.empty() || blocks_.back().size + size > blocks_.back().capacity) {
        const std::size_t capacity = std::max(BlockBytes, size);
        blocks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), 0, capacity});
    }
    if (counted_.empty() && count_ + slack_ > FewNames)
        counted_.assign(Digits, 0);
    if (!counted_.empty())
        ++counted_[key >> 48];
    Block& block = blocks_.back();
    char* at = block.bytes.get() + block.size;
    std::memcpy(at, &key, sizeof key);
    at[8] = static_cast<char>(shared);
    at += 9;
    std::size_t length = rest.size();
    for (; length >= 0x80; length >>= 7)
        *at++ = static_cast<char>(0x80 | (length & 0x7F));
    *at++ = static_cast<char>(length);
    std::memcpy(at, rest.data(), rest.size());
    block.size += size;
    ++kept_;
}

template <class Visit>
void FirstNames::eachKept(const Visit& visit) const {
    for (const Block& block : blocks_) {
        const char* const end = block.bytes.get() + block.size;
        for (const char* at = block.bytes.get(); at < end;) {
            const Record record = read(at);
            visit(record, at);
            at = record.end;
        }
    }
}

void FirstNames::rebuild(const char* record, std::string& name) const {
    const Record kept = read(record);
    name.assign(reference_, 0, kept.shared);
    name.append(kept.rest);
}

bool FirstNames::before(std::uint64_t keyA, const char* a, std::uint64_t keyB, const char* b) {
    if (keyA != keyB)
        return keyA < keyB;
    rebuild(a, nameA_);
    rebuild(b, nameB_);
    return platform::lessNoCase(nameA_, nameB_);
}

const char* FirstNames::select(std::size_t place) {
    // The names are counted by their keys sixteen bits at a time, each count narrowing them to
    // those whose keys begin as the place-th's. Where many still share the whole key, they are
    // alike up to a depth, and keys of eight lowered bytes from there go on counting them.
    std::vector<const char*> alike; // those narrowed to, when not every kept name
    bool every = true;
    std::size_t matching = kept_, rank = place;
    std::size_t depth = 0; // of the keys after the first: every name alike before it
    bool first = true;
    // past the first key every name differs from the reference before depth: its bytes there
    // are its own
    const auto keyOfKept = [&](const char* at) {
        const Record record = read(at);
        return first ? record.key : platform::orderKey(record.rest, depth - record.shared);
    };
    const auto each = [&](const auto& visit) {
        if (every)
            eachKept([&](const Record&, const char* at) { visit(at); });
        else
            std::for_each(alike.begin(), alike.end(), visit);
    };
    std::vector<std::uint32_t> counts;
    for (;;) {
        std::uint64_t prefix = 0;
        int bits = 0;
        const auto begins = [&](std::uint64_t key) {
            return bits == 0 || key >> (64 - bits) == prefix;
        };
        while (matching > FewNames && bits < 64) {
            if (every && first && bits == 0 && !counted_.empty()) {
                counts = counted_;
            } else {
                counts.assign(Digits, 0);
                each([&](const char* at) {
                    if (const std::uint64_t key = keyOfKept(at); begins(key))
                        ++counts[(key >> (48 - bits)) & 0xFFFF];
                });
            }
            std::size_t digit = 0;
            while (rank > counts[digit])
                rank -= counts[digit++];
            matching = counts[digit];
            prefix = prefix << 16 | digit;
            bits += 16;
        }
        if (std::size_t next = depth; matching > FewNames && deeper(prefix, first, next)) {
            // the names left, and how far past next all of them are alike
            std::vector<const char*> narrowed;
            narrowed.reserve(matching);
            std::string_view firstRest;
            std::size_t alikeFor = std::string_view::npos;
            each([&](const char* at) {
                if (keyOfKept(at) != prefix)
                    return;
                const Record record = read(at);
                const std::string_view rest =
                    record.rest.substr(std::min(record.rest.size(), next - record.shared));
                if (narrowed.empty())
                    firstRest = rest;
                const std::size_t common = std::min({rest.size(), firstRest.size(), alikeFor});
                alikeFor = differences(rest.data(), firstRest.data(), common).alike;
                narrowed.push_back(at);
            });
            alike = std::move(narrowed);
            every = false;
            first = false;
            depth = next + alikeFor;
            continue;
        }
        struct Entry {
            std::uint64_t key;
            const char* record;
        };
        std::vector<Entry> entries;
        entries.reserve(matching);
        each([&](const char* at) {
            if (const std::uint64_t key = keyOfKept(at); begins(key))
                entries.push_back({key, at});
        });
        const auto nth = entries.begin() + static_cast<std::ptrdiff_t>(rank - 1);
        std::nth_element(entries.begin(), nth, entries.end(),
                         [this](const Entry& a, const Entry& b) {
                             return before(a.key, a.record, b.key, b.record);
                         });
        return nth->record;
    }
}

bool FirstNames::deeper(std::uint64_t key, bool first, std::size_t& depth) {
    if (!first) {
        if ((key & 0xFF) == 0)
            return false; // every name ended: alike but in case
        depth += 8;
        return true;
    }
    const std::uint64_t side = key >> SideShift;
    if (side == Same)
        return false;
    const std::size_t field = (key >> FieldShift) & Farthest;
    const std::size_t differs = side == Below ? field : Farthest - field;
    if (differs == Farthest) {
        depth = Farthest;
        return true;
    }
    if ((key >> ContentShift & 0xFF) == 0)
        return false;
    depth = differs + ContentBytes;
    return true;
}

void FirstNames::prune() {
    const char* const cut = select(count_);
    cutKey_ = read(cut).key;
    rebuild(cut, cut_);
    // What is left is moved down in place: a name never lands past where it lay.
    std::size_t to = 0, toSize = 0;
    kept_ = 0;
    std::fill(counted_.begin(), counted_.end(), 0);
    for (Block& from : blocks_) {
        char* at = from.bytes.get();
        char* const end = at + from.size;
        while (at < end) {
            const Record record = read(at);
            const auto size = static_cast<std::size_t>(record.end - at);
            if (!afterCut(record.key, at)) {
                while (toSize + size > blocks_[to].capacity) {
                    blocks_[to].size = toSize;
                    ++to;
                    toSize = 0;
                }
                std::memmove(blocks_[to].bytes.get() + toSize, at, size);
                toSize += size;
                ++kept_;
                if (!counted_.empty())
                    ++counted_[record.key >> 48];
            }
            at += size;
        }
    }
    blocks_[to].size = toSize;
    blocks_.resize(to + 1);
    pruneAt_ = kept_ + slack_;
}

bool FirstNames::afterCut(std::uint64_t key, const char* record) {
    if (key != *cutKey_)
        return key > *cutKey_;
    rebuild(record, nameA_);
    return platform::lessNoCase(cut_, nameA_);
}

void FirstNames::settleReference() {
    std::string middle;
    rebuild(select((kept_ + 1) / 2), middle);
    std::vector<Block> blocks = std::move(blocks_);
    blocks_.clear();
    const std::string old = std::exchange(reference_, std::move(middle));
    kept_ = 0;
    std::fill(counted_.begin(), counted_.end(), 0);
    std::string name;
    for (const Block& block : blocks) {
        const char* const end = block.bytes.get() + block.size;
        for (const char* at = block.bytes.get(); at < end;) {
            const Record record = read(at);
            name.assign(old, 0, record.shared);
            name.append(record.rest);
            std::size_t shared = 0;
            const std::uint64_t key = keyOf(name, shared);
            keep(key, name, shared);
            at = record.end;
        }
    }
    settled_ = true;
}

void FirstNames::offer(std::string_view name) {
    if (count_ == 0)
        return;
    if (kept_ == 0 && !settled_)
        reference_.assign(name);
    std::size_t shared = 0;
    const std::uint64_t key = keyOf(name, shared);
    if (cutKey_ && (key > *cutKey_ || (key == *cutKey_ && !platform::lessNoCase(name, cut_))))
        return;
    keep(key, name, shared);
    if (!settled_ && kept_ >= std::min(FewNames, pruneAt_))
        settleReference();
    if (kept_ >= pruneAt_)
        prune();
}

std::optional<std::string> FirstNames::take(std::size_t place) {
    if (place == 0 || place > count_ || place > kept_)
        return std::nullopt;
    std::string name;
    rebuild(select(place), name);
    return name;
}

} // namespace pelox::launchfile
