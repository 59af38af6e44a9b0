#include "platform/private_files.h"

#include "platform/internal.h"
#include "platform/platform_error.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace pelox::platform {
namespace {

// A folder makeLinkFolder made: the prefix and six letters or digits, a real folder holding
// nothing but one stand-in of the type given. Anything else of a like name is the user's and
// stays.
bool madeByUs(const std::filesystem::directory_entry& entry, const std::string& prefix,
              std::filesystem::file_type type, std::filesystem::path& standIn) {
    std::error_code error;
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6 ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; }) ||
        entry.symlink_status(error).type() != std::filesystem::file_type::directory)
        return false;
    int entries = 0;
    for (std::filesystem::directory_iterator inside(entry.path(), error), end;
         !error && inside != end; inside.increment(error)) {
        if (++entries > 1 || inside->symlink_status(error).type() != type)
            return false;
        standIn = inside->path();
    }
    return !error && entries == 1;
}

} // namespace

void refusePrivate(const std::string& what, const std::string& path, const std::string& why) {
    throw PlatformError(what + " " + path + " " + why);
}

// Removes the stand-in alone (never what a link leads to), then the emptied folder.
void removeStaleLinkFolders(const std::string& parent, const std::string& prefix,
                            long maxAgeSeconds, std::filesystem::file_type standInType) {
    orPlatformError("the old folders in " + parent + " cannot be looked at", [&] {
        std::error_code error;
        const auto now = std::filesystem::file_time_type::clock::now();
        for (std::filesystem::directory_iterator entry(parent, error), end; !error && entry != end;
             entry.increment(error)) {
            std::filesystem::path standIn;
            if (!madeByUs(*entry, prefix, standInType, standIn))
                continue;
            std::error_code ignored;
            const auto written = entry->last_write_time(ignored);
            if (!ignored && now - written > std::chrono::seconds(maxAgeSeconds) &&
                std::filesystem::remove(standIn, ignored))
                std::filesystem::remove(entry->path(), ignored);
        }
    });
}

} // namespace pelox::platform
