#pragma once

#include "controls/controls.h"

#include <chrono>

namespace pelox::test {

// Lets the reads and looks under way answer and hands their answers over, as turns of the
// window's event loop would, through the real reader. False when something is still unanswered
// after limit (a share that holds its calls).
inline bool finishReads(controls::Reader& reader,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return reader.finish(limit);
}
inline bool finishReads(controls::Controls& controls,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return finishReads(controls.reader, limit);
}

} // namespace pelox::test
