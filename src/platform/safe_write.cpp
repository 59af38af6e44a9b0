#include "platform/safe_write.h"

#include "platform/folders.h"
#include "platform/platform_error.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelox::platform {
namespace {

#ifndef _WIN32
// Permission bits say read-only even where access() would let the administrator through.
bool marksWritable(const std::string& path, int accessMode) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && (info.st_mode & 0222) != 0 &&
           access(path.c_str(), accessMode) == 0;
}
#endif

} // namespace

void checkReplaceable(const std::string& path) {
    std::string folder = folderOf(path);
    if (folder.empty())
        folder = ".";
    if (!isFolder(folder))
        throw PlatformError("cannot write " + path + ": the folder does not exist");
#ifndef _WIN32
    if (!marksWritable(folder, W_OK | X_OK))
        throw PlatformError("cannot write " + path + ": the folder is read-only");
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            throw PlatformError("cannot write " + path + ": it is a folder");
        if (!marksWritable(path, W_OK))
            throw PlatformError("cannot write " + path + ": the file is read-only");
    }
#else
    if (isFolder(path))
        throw PlatformError("cannot write " + path + ": it is a folder");
#endif
}

void replaceFile(const std::string& path, std::string_view content) {
    checkReplaceable(path);
    QSaveFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::WriteOnly))
        throw PlatformError("cannot write " + path + ": " + file.errorString().toStdString());
    const auto size = static_cast<qint64>(content.size());
    if (file.write(content.data(), size) != size) {
        const std::string why = file.errorString().toStdString();
        file.cancelWriting();
        throw PlatformError("cannot write " + path + ": " + why);
    }
    // commit() puts a short file in place when flushing its buffer fails (a full disk), so the
    // flush is checked on its own first.
    if (!file.flush()) {
        const std::string why = file.errorString().toStdString();
        file.cancelWriting();
        throw PlatformError("cannot write " + path + ": " + why);
    }
    if (!file.commit())
        throw PlatformError("cannot write " + path + ": " + file.errorString().toStdString());
}

} // namespace pelox::platform
