#include "platform/report_channel.h"

// No channel: the launcher's window shows what went wrong.
namespace pelox::platform {

int takeReportChannel() {
    return -1;
}

void sendReport(int& channel, std::string_view) noexcept {
    channel = -1;
}

ReportRead readReport(int) {
    return {"", true};
}

} // namespace pelox::platform
