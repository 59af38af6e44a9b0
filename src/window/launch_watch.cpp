#include "window/launch_watch.h"

#include "launchfile/launch_report.h"
#include "platform/report_channel.h"

#include <QSocketNotifier>
#include <memory>

namespace pelox::window {
namespace {

// The window's end of one channel; closed when the watch goes, at the latest with the window.
struct Watch {
    int channel;
    std::string said;
    explicit Watch(int fd) : channel(fd) {}
    ~Watch() { platform::closeReport(channel); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
};

} // namespace

void watchReportChannel(QObject& parent, int channel, std::function<void(std::string)> told) {
    auto* notifier = new QSocketNotifier(channel, QSocketNotifier::Read, &parent);
    notifier->setObjectName(QStringLiteral("launchWatch"));
    auto watch = std::make_shared<Watch>(channel);
    QObject::connect(
        notifier, &QSocketNotifier::activated, notifier, [notifier, watch, told = std::move(told)] {
            using launchfile::ReportLimit;
            // one byte past the limit tells a report cut from one that fits
            const platform::ReportRead read =
                platform::readReport(watch->channel, ReportLimit + 1 - watch->said.size());
            watch->said += read.text;
            const bool cut = watch->said.size() > ReportLimit;
            if (!read.ended && !cut)
                return;
            if (read.ended)
                watch->channel = -1; // closed by the read
            notifier->setEnabled(false);
            notifier->deleteLater(); // and the watch with it: the channel is closed
            if (cut)
                watch->said.resize(ReportLimit);
            if (const auto message = launchfile::reportMessage(watch->said, cut))
                told(*message);
        });
}

} // namespace pelox::window
