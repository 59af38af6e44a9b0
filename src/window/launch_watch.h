#pragma once

#include <QObject>
#include <functional>
#include <string>

namespace pelox::window {

// Follows the launcher's report channel in the event loop and hands told() what the user is to
// be told once the report is whole: nothing when the emulator runs. Reads no more than a
// report's limit, then closes the channel; never blocks the window and never waits for the
// launcher.
void watchReportChannel(QObject& parent, int channel, std::function<void(std::string)> told);

} // namespace pelox::window
