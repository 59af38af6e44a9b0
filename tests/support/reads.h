#pragma once

#include "controls/controls.h"

#include <chrono>

namespace pelox::test {

// Lets the reads and looks under way answer and hands their answers over, as a turn of the
// window's event loop would: the real reader's service() until it has nothing left. False when
// something is still unanswered after limit (a share that holds its calls).
bool finishReads(controls::Reader& reader,
                 std::chrono::milliseconds limit = std::chrono::seconds(20));
inline bool finishReads(controls::Controls& controls,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return finishReads(controls.reader, limit);
}

} // namespace pelox::test
