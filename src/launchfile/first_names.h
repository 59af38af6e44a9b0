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
    // A name's place in names_, with the bytes its order is told by most often at hand: a heap
    // of these is walked without touching the names.
    struct Item {
        std::uint64_t key[2];
        std::uint32_t slot;
    };
    bool before(const Item& a, const Item& b) const;
    void siftDown(std::size_t at);

    std::size_t count_;
    std::size_t shared_;
    std::vector<Item> heap_; // once full, a heap of four children a node, the largest first
    std::vector<std::string> names_;
};

} // namespace pelox::launchfile
