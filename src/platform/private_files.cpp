/*
 * Keeps each open folder handle with a single PrivateFolder, and gives the POSIX and Windows code
 * one way to refuse and to name link folders.
 */
#include "platform/private_files.h"

#include "platform/internal.h"
#include "platform/platform_error.h"

#include <utility>

namespace pelox::platform {
namespace {

// Making and recognising names share this length; otherwise stale link folders would never be
// matched and removed.
constexpr std::size_t RandomPart = 6;

} // namespace

PrivateFolder::~PrivateFolder() {
    if (native_ != -1)
        closePrivateFolder(native_);
}

// Leaves other at -1, so its destructor closes nothing.
PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : path_(std::move(other.path_)), native_(std::exchange(other.native_, -1)) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
    if (this != &other) {
        if (native_ != -1)
            closePrivateFolder(native_);
        path_ = std::move(other.path_);
        native_ = std::exchange(other.native_, -1);
    }
    return *this;
}

// Always throws; callers rely on it not returning.
void refusePrivate(const std::string& what, const std::string& path, const std::string& why) {
    throw PlatformError(what + " " + path + " " + why);
}

bool isLinkFolderName(std::string_view name, std::string_view prefix) {
    return isRandomName(name, prefix, RandomPart);
}

std::string linkFolderName(const std::string& prefix) {
    return prefix + randomLetters(RandomPart);
}

} // namespace pelox::platform
