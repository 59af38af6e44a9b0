#pragma once

// Nothing outside src/platform/ includes it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace pelox::platform {

// What waits for each of this process's own outputs before the program's pipe is left to fill
// (enough to even out a reader slower than the program), and how long an output may take
// nothing before it counts as stalled: a terminal paused for a moment is not.
inline constexpr std::size_t RelayBound = 1024 * 1024;
inline constexpr std::chrono::milliseconds RelayPatience{1000};
// How often a pipe held back while its output is full is looked at again.
inline constexpr std::chrono::milliseconds HeldBackLook{20};

// One of this process's own outputs, written by a thread of its own, so that whoever passes bytes
// on to it never waits for its reader. A reader that takes bytes, however slowly, loses none: the
// caller holds back while the output is full. One that takes nothing for patience (a terminal
// paused with Ctrl+S, a pager nobody pages) is stalled: what comes then is dropped and counted,
// until it takes bytes again.
class OwnOutput {
public:
    // writeSome writes some of what it is given, waiting as long as the output makes it, and
    // returns how many bytes it wrote: 0 once the output is gone (what comes then is dropped).
    OwnOutput(std::function<std::size_t(std::string_view)> writeSome, std::size_t bound,
              std::chrono::milliseconds patience);
    ~OwnOutput();
    OwnOutput(const OwnOutput&) = delete;
    OwnOutput& operator=(const OwnOutput&) = delete;

    // Never waits. Past the bound the bytes are still kept, unless the output is stalled or gone.
    void put(std::string_view bytes);
    // Whether bound bytes wait for an output that still takes them: more should wait upstream.
    bool full() const;

    // Waits for what waits to be written, for as long as the output is not stalled; what is
    // left then is dropped and counted (of which the piece being written, a few KiB, may still
    // come). Returns how many bytes were dropped in all.
    std::size_t finish();

private:
    struct State;
    std::shared_ptr<State> state_; // shared with the thread, which may outlive this
    bool finished_ = false;
};

} // namespace pelox::platform
