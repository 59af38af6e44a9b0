#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

namespace pelox::window {

// Calls ready() in the event loop each time handle is ready, for as long as parent lives: a
// descriptor that can be read on POSIX, an event that is set on Windows. Nothing for -1.
void watchHandle(QObject& parent, std::intptr_t handle, std::function<void()> ready);

} // namespace pelox::window
