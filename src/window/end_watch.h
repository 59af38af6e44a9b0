#pragma once

namespace pelox::window {

class Pelox;

// An end asked for from outside the window (platform/end_requests: a signal, the console closed)
// closes it as its close button does, once however many come; the desktop's session asking the
// program to save at logout saves. Call once the window is shown.
void watchEnds(Pelox& window);

} // namespace pelox::window
