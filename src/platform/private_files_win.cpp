// The user's own temporary folder is private to the user by its access rights.
#include "platform/private_files.h"

#include "platform/folders.h"
#include "platform/internal.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <windows.h>

namespace pelox::platform {

void ensurePrivateFolder(const std::string& folder) {
    orPlatformError("the temporary folder " + folder + " cannot be created", [&] {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            refusePrivate("the temporary folder", folder, "cannot be created: " + error.message());
        if (!std::filesystem::is_directory(folder, error))
            refusePrivate("the temporary folder", folder, "is not a folder");
    });
}

std::string makeLinkFolder(const std::string& parent, const std::string& prefix,
                           const std::string& linkName, const std::string& target,
                           long maxAgeSeconds) {
    // links need rights an ordinary user seldom has here: a copy stands in
    removeStaleLinkFolders(parent, prefix, maxAgeSeconds, std::filesystem::file_type::regular);
    return orPlatformError("a folder in " + parent + " cannot be made", [&] {
        std::error_code error;
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            const std::string folder = joinPath(
                parent, prefix + std::to_string(100000 + (GetTickCount() + attempt) % 900000));
            if (!std::filesystem::create_directory(folder, error))
                continue;
            std::filesystem::copy_file(target, joinPath(folder, linkName), error);
            if (error) {
                const std::string why = error.message();
                std::filesystem::remove(folder, error);
                refusePrivate("a copy of", target, "cannot be made: " + why);
            }
            return folder;
        }
        refusePrivate("a folder in", parent, "cannot be made");
    });
}

void appendPrivateLine(const std::string& path, std::string_view line, std::size_t rotateAt) {
    orPlatformError("the log " + path + " cannot be written", [&] {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error) &&
            std::filesystem::file_size(path, error) > rotateAt && !error)
            std::filesystem::rename(path, path + ".1", error);
        std::ofstream log(path, std::ios::binary | std::ios::app);
        if (log)
            log << line << '\n';
        log.flush();
        if (!log)
            refusePrivate("the log", path,
                          std::string("cannot be written: ") + std::strerror(errno));
    });
}

} // namespace pelox::platform
