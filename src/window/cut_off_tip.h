#pragma once

#include <QString>

class QHelpEvent;
class QWidget;

namespace pelox::window {

// Answers a tooltip request over a text that room pixels cannot show whole: the whole text as
// the tip, or no tip at all when it fits. True when the event was handled.
bool showWhenCutOff(QHelpEvent& event, QWidget& widget, const QString& text, int room);

} // namespace pelox::window
