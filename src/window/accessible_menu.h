#pragma once

class QAccessibleInterface;
class QAction;

namespace pelox::window {

// A menu item, or an item of the menu bar, read with its shortcut: Qt's own gives its shortcut
// in a form Orca does not read as one. Nullptr for an action that is in no menu.
QAccessibleInterface* makeMenuItem(QAction* action);

} // namespace pelox::window
