#include "window/launch_watch.h"

#include "platform/report_channel.h"

#include <QSocketNotifier>
#include <memory>

namespace pelox::window {

void watchReportChannel(QObject& parent, int channel, std::function<void(std::string)> told) {
    auto* notifier = new QSocketNotifier(channel, QSocketNotifier::Read, &parent);
    auto said = std::make_shared<std::string>();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, channel, said, told = std::move(told)] {
                         const platform::ReportRead read = platform::readReport(channel);
                         *said += read.text;
                         if (!read.ended)
                             return;
                         notifier->setEnabled(false);
                         notifier->deleteLater();
                         while (!said->empty() && (said->back() == '\n' || said->back() == '\r'))
                             said->pop_back();
                         if (!said->empty())
                             told(*said);
                     });
}

} // namespace pelox::window
