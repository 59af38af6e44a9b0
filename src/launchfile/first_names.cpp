/*
 * Keeps the smallest count names of any number offered, without sorting them all. offer fills
 * heap_ unordered until it holds count items, then makes it a heap with the largest on top, so
 * that each later name is compared with that one and either dropped or put in its place. take then
 * picks one by its place in name order. Items compare by two numeric keys first and by the whole
 * name only when both are equal.
 */
#include "launchfile/first_names.h"

#include "platform/names.h"

#include <algorithm>
#include <cstring>

namespace pelox::launchfile {
namespace {

constexpr std::size_t Children = 8; // a shallow heap: fewer levels, the children side by side

} // namespace

bool FirstNames::namesBefore(const Item& a, const Item& b) const {
    return platform::lessNoCase(nameOf(a), nameOf(b));
}

// The size tells where the name lives: 0 to 22 is a length in the item, 0xFF means longer_.
void FirstNames::hold(Item& item, std::string_view name) {
    if (name.size() <= HeldBytes) {
        item.size = static_cast<std::uint8_t>(name.size());
        std::memcpy(item.bytes, name.data(), name.size());
        return;
    }
    item.size = Elsewhere;
    if (!freeSlots_.empty()) {
        item.slot = freeSlots_.back();
        freeSlots_.pop_back();
        longer_[item.slot].assign(name);
    } else {
        item.slot = static_cast<std::uint32_t>(longer_.size());
        longer_.emplace_back(name);
    }
}

// The item at at down to its place below it.
void FirstNames::siftDown(std::size_t at) {
    // The moved item is kept aside and written once at the end; larger children move up into the
    // gap. The children of 1 are 9 to 16.
    const Item moved = heap_[at];
    for (;;) {
        const std::size_t first = Children * at + 1;
        if (first >= heap_.size())
            break;
        std::size_t largest = first;
        const std::size_t end = std::min(first + Children, heap_.size());
        for (std::size_t child = first + 1; child < end; ++child) {
            if (before(heap_[largest], heap_[child]))
                largest = child;
        }
        if (!before(moved, heap_[largest]))
            break;
        heap_[at] = heap_[largest];
        at = largest;
    }
    heap_[at] = moved;
}

void FirstNames::offer(std::string_view name) {
    // Without this a count of 0 would reach heap_.front() on an empty vector.
    if (count_ == 0)
        return;
    // The keys start after the shared bytes, which are equal in all names and so tell no order.
    Item item{{platform::orderKey(name, shared_), platform::orderKey(name, shared_ + 8)}, 0, {}, 0};
    if (heap_.size() < count_) {
        if (heap_.empty()) // as many as may come, within reason: a number can be any
            heap_.reserve(std::min<std::size_t>(count_, std::size_t{1} << 16));
        hold(item, name);
        heap_.push_back(item);
        if (heap_.size() == count_) {
            // From the last item that can have children back to the root, so that both sides are
            // heaps when their parent is sifted.
            for (std::size_t at = heap_.size() / Children + 1; at-- > 0;)
                siftDown(at);
        }
        return;
    }
    // Compared by hand because the new name is not held yet. A name equal to the largest is
    // dropped.
    const Item& largest = heap_.front();
    const bool smaller = item.key[0] != largest.key[0] ? item.key[0] < largest.key[0]
                         : item.key[1] != largest.key[1]
                             ? item.key[1] < largest.key[1]
                             : platform::lessNoCase(name, nameOf(largest));
    if (!smaller)
        return;
    // Freed before hold, which can then reuse the slot, so longer_ never has more than count
    // strings.
    if (largest.size == Elsewhere) // the largest goes: its place takes the name
        freeSlots_.push_back(largest.slot);
    hold(item, name);
    heap_.front() = item;
    siftDown(0);
}

std::optional<std::string> FirstNames::take(std::size_t place) {
    if (place == 0 || place > heap_.size())
        return std::nullopt;
    // Place 3 is index 2. nth_element breaks the heap order, so a full heap can take no offer
    // afterwards.
    const auto nth = heap_.begin() + static_cast<std::ptrdiff_t>(place - 1);
    std::nth_element(heap_.begin(), nth, heap_.end(),
                     [this](const Item& a, const Item& b) { return before(a, b); });
    return std::string(nameOf(*nth));
}

} // namespace pelox::launchfile
