#include "platform/private_files.h"

#include "platform/internal.h"
#include "platform/platform_error.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <utility>

namespace pelox::platform {
namespace {

constexpr std::size_t RandomPart = 6;

} // namespace

PrivateFolder::~PrivateFolder() {
    if (native_ != -1)
        closePrivateFolder(native_);
}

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

void refusePrivate(const std::string& what, const std::string& path, const std::string& why) {
    throw PlatformError(what + " " + path + " " + why);
}

bool isLinkFolderName(std::string_view name, std::string_view prefix) {
    return name.starts_with(prefix) && name.size() == prefix.size() + RandomPart &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::string linkFolderName(const std::string& prefix) {
    static constexpr std::string_view Letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, Letters.size() - 1);
    std::string name = prefix;
    for (std::size_t i = 0; i < RandomPart; ++i)
        name += Letters[pick(source)];
    return name;
}

} // namespace pelox::platform
