// parseMountTable and sameUserMounts over any bytes: the input is two readings of the table, cut
// at its first NUL. Whenever the second is taken for the first, both list the same user mounts.
#include "fuzz_support.h"
#include "platform/volumes.h"

#include <algorithm>
#include <vector>

using namespace pelox::platform;

namespace {

std::vector<Mount> userMounts(std::string_view table) {
    std::vector<Mount> mounts = parseMountTable(table, true);
    std::erase_if(mounts, isSystemMount);
    return mounts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = pelox::fuzz::textOf(data, size);
    const std::size_t cut = std::min(text.find('\0'), text.size());
    const std::string_view before = std::string_view(text).substr(0, cut);
    const std::string_view now = std::string_view(text).substr(std::min(cut + 1, text.size()));
    parseMountTable(text, false);
    if (sameUserMounts(before, now)) {
        PELOX_FUZZ_CHECK(userMounts(before) == userMounts(now));
    }
    PELOX_FUZZ_CHECK(sameUserMounts(now, now) == !now.empty());
    return 0;
}
