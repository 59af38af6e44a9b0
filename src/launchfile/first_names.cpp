#include "launchfile/first_names.h"

#include "platform/names.h"

#include <algorithm>

namespace pelox::launchfile {
namespace {

constexpr std::size_t Children = 4; // a shallow heap: fewer places, each nearer the last

} // namespace

bool FirstNames::before(const Item& a, const Item& b) const {
    if (a.key[0] != b.key[0])
        return a.key[0] < b.key[0];
    if (a.key[1] != b.key[1])
        return a.key[1] < b.key[1];
    return platform::lessNoCase(names_[a.slot], names_[b.slot]);
}

// The item at at down to its place below it.
void FirstNames::siftDown(std::size_t at) {
    const Item moved = heap_[at];
    for (;;) {
        const std::size_t first = Children * at + 1;
        if (first >= heap_.size())
            break;
        std::size_t largest = first;
        for (std::size_t child = first + 1; child < std::min(first + Children, heap_.size());
             ++child) {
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
    if (count_ == 0)
        return;
    Item item{{platform::orderKey(name, shared_), platform::orderKey(name, shared_ + 8)}, 0};
    if (heap_.size() < count_) {
        item.slot = static_cast<std::uint32_t>(names_.size());
        names_.emplace_back(name);
        heap_.push_back(item);
        if (heap_.size() == count_) {
            for (std::size_t at = heap_.size() / Children + 1; at-- > 0;)
                siftDown(at);
        }
        return;
    }
    const Item& largest = heap_.front();
    const bool smaller = item.key[0] != largest.key[0] ? item.key[0] < largest.key[0]
                         : item.key[1] != largest.key[1]
                             ? item.key[1] < largest.key[1]
                             : platform::lessNoCase(name, names_[largest.slot]);
    if (!smaller)
        return;
    item.slot = largest.slot; // the largest goes: its place takes the name
    names_[item.slot].assign(name);
    heap_.front() = item;
    siftDown(0);
}

std::optional<std::string> FirstNames::take(std::size_t place) {
    if (place == 0 || place > heap_.size())
        return std::nullopt;
    const auto nth = heap_.begin() + static_cast<std::ptrdiff_t>(place - 1);
    std::nth_element(heap_.begin(), nth, heap_.end(),
                     [this](const Item& a, const Item& b) { return before(a, b); });
    return std::move(names_[nth->slot]);
}

} // namespace pelox::launchfile
