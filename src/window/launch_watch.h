#pragma once

#include <QObject>
#include <functional>
#include <string>

namespace pelox::window {

// Follows the launcher's report channel in the event loop: what it says, once it ends, goes to
// told(); an end with nothing said means the emulator is running. Never blocks the window.
void watchReportChannel(QObject& parent, int channel, std::function<void(std::string)> told);

} // namespace pelox::window
