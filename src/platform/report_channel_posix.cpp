#include "platform/report_channel.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelox::platform {

int takeReportChannel() {
    const char* value = std::getenv(ReportChannelVariable);
    if (!value)
        return -1;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    unsetenv(ReportChannelVariable);
    if (end == value || *end != '\0' || fd < 3 || fd > 1 << 20)
        return -1;
    const int channel = static_cast<int>(fd);
    struct stat info {};
    if (fstat(channel, &info) != 0 || !S_ISFIFO(info.st_mode)) // left as it is: it is not ours
        return -1;
    if (fcntl(channel, F_SETFD, FD_CLOEXEC) != 0)
        return -1;
    return channel;
}

void sendReport(int& channel, std::string_view text) noexcept {
    if (channel < 0)
        return;
    signal(SIGPIPE, SIG_IGN); // a front end gone before reading must not kill the launcher
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = write(channel, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    close(channel);
    channel = -1;
}

void waitUntilRead() noexcept {} // the window shows the reason: nothing here closes with it

ReportRead readReport(int channel, std::size_t most) {
    ReportRead report;
    char buffer[4096];
    while (report.text.size() < most) {
        const std::size_t room = std::min(sizeof buffer, most - report.text.size());
        const ssize_t got = read(channel, buffer, room);
        if (got > 0) {
            report.text.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return report;
        close(channel); // the end, or a channel that cannot be read any more
        report.ended = true;
        return report;
    }
    return report;
}

void closeReport(int channel) noexcept {
    if (channel >= 0)
        close(channel);
}

} // namespace pelox::platform
