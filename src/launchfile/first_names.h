#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelox::launchfile {

// The first names in name order (platform::lessNoCase) of those offered, count of them and at
// most half as many again, so that the memory follows count and not how many are offered.
//
// No name is kept whole: each is held as the bytes it does not share with a reference name (the
// middle one of the first few thousand offered), beside an order key taken where it first
// differs from the reference without regard to case. Names that share a long head ("Game Title
// Collection 1", "... 2") so differ in their keys, and the place-th is found by counting keys,
// sixteen bits at a time, over what is kept: names are compared only among the few whose keys
// are equal.
class FirstNames {
public:
    explicit FirstNames(std::size_t count);

    void offer(std::string_view name);
    // The place-th offered (from 1) in name order; nothing when fewer were offered or place is
    // past count. What is kept stays as it was.
    std::optional<std::string> take(std::size_t place);

private:
    // The kept names, back to back in blocks that are never moved: each its key, how many bytes
    // it shares with the reference, its length beyond them and those bytes.
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t capacity = 0;
    };

    std::uint64_t keyOf(std::string_view name, std::size_t& shared) const;
    void keep(std::uint64_t key, std::string_view name, std::size_t shared);
    // The kept name that is the place-th (from 1) in name order.
    const char* select(std::size_t place);
    // Whether names sharing the whole key can be told apart by keys from a depth on, and that
    // depth.
    static bool deeper(std::uint64_t key, bool first, std::size_t& depth);
    // Takes the kept name in the middle as the reference, and holds every name anew against it.
    void settleReference();
    // Drops every kept name after the count-th; past them none is taken any more.
    void prune();
    bool afterCut(std::uint64_t key, const char* record);
    void rebuild(const char* record, std::string& name) const;
    bool before(std::uint64_t keyA, const char* a, std::uint64_t keyB, const char* b);

    template <class Visit>
    void eachKept(const Visit& visit) const;

    std::size_t count_;
    std::size_t slack_;   // how many more than count are kept before a prune
    std::size_t pruneAt_; // the number kept that starts one
    std::size_t kept_ = 0;
    // the first name offered, then, once a few are kept, the one in their middle in name order,
    // which shares more with most than a name of a small group would
    std::string reference_;
    bool settled_ = false;
    // the count-th name at the last prune: a name after it is never among the first
    std::optional<std::uint64_t> cutKey_;
    std::string cut_;
    std::vector<Block> blocks_;
    // how many kept keys begin with each sixteen bits, once more than a few may be kept
    std::vector<std::uint32_t> counted_;
    std::string nameA_, nameB_; // names rebuilt for a comparison, held for the next one
};

} // namespace pelox::launchfile
