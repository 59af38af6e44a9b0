#include "platform/texts.h"

#include <QDir>

namespace pelox::platform {

std::string temporaryFolderText() {
#ifdef _WIN32
    return "c:\\peloxtmp";
#else
    std::string folder = QFile::encodeName(QDir::tempPath()).toStdString();
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/peloxtmp";
#endif
}

std::string launcherFileName() {
#ifdef _WIN32
    return "vaskit.exe";
#else
    return "vaskit";
#endif
}

std::string driveTextOf(const std::string& folder) {
#ifdef _WIN32
    return folder.substr(0, 2);
#else
    return folder;
#endif
}

} // namespace pelox::platform
