/*
 * Takes turns handing over answers and waiting for the next, each wait bounded by what is left of
 * the one limit, until nothing is busy.
 */
#include "support/reads.h"

namespace pelox::test {

bool finishReads(controls::Reader& reader, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    reader.service(); // starts what was asked for
    while (reader.busy()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        reader.waitForAnswer(left);
        reader.service();
    }
    return true;
}

} // namespace pelox::test
