#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelox::launchfile {

// The first names in name order (platform::lessNoCase) of those offered, at most count of them,
// so that the memory follows count and not how many are offered. Names that all agree without
// regard to case in their first sharedBytes bytes.
class FirstNames {
public:
    FirstNames(std::size_t count, std::size_t sharedBytes) : count_(count), shared_(sharedBytes) {}

    void offer(std::string_view name);
    // The place-th kept (from 1) in name order; nothing when fewer were offered. Once: it
    // reorders what is kept.
    std::optional<std::string> take(std::size_t place);

private:
    // A name kept, with the bytes its order is told by most often at hand: a heap of these is
    // walked without a look elsewhere. A short name is held in the item itself.
    static constexpr std::size_t HeldBytes = 22;
    static constexpr std::uint8_t Elsewhere = 0xFF; // the name is longer: in longer_
    struct Item {
        std::uint64_t key[2];
        std::uint8_t size;
        char bytes[HeldBytes];
        std::uint32_t slot; // in longer_
    };

    std::string_view nameOf(const Item& item) const {
        return item.size == Elsewhere ? std::string_view(longer_[item.slot])
                                      : std::string_view(item.bytes, item.size);
    }
    bool before(const Item& a, const Item& b) const {
        if (a.key[0] != b.key[0])
            return a.key[0] < b.key[0];
        if (a.key[1] != b.key[1])
            return a.key[1] < b.key[1];
        return namesBefore(a, b);
    }
    bool namesBefore(const Item& a, const Item& b) const;
    void hold(Item& item, std::string_view name);
    void siftDown(std::size_t at);

    std::size_t count_;
    std::size_t shared_;
    std::vector<Item> heap_; // once full, a heap of a few children a node, the largest first
    std::vector<std::string> longer_;
    std::vector<std::uint32_t> freeSlots_; // of longer_
};

} // namespace pelox::launchfile
