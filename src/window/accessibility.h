#pragma once

#include <QAccessible>
#include <QString>

class QScrollArea;
class QWidget;

namespace pelox::window {

// Installs, once, what a screen reader needs beyond Qt's own interfaces: drop-downs named by
// their chosen item and labelled by their caption, lists whose current item is focused only
// while the list has the keyboard focus, menu items read with their shortcuts, lines read as
// separators, containers that leave out what is only drawn; and the filter that tells a focus
// only for the control that has it.
void installAccessibility();

// Leaves widget out of what a screen reader reads: the shadow copy of a caption would be read
// twice, the focus mark is no control.
void hideFromAccessibility(QWidget& widget);

// A reader meets area's content in its place: a scroll area that only a small screen needs is
// no part of the window's structure.
void seeThrough(QScrollArea& area);

// Ties a drop-down to the sibling that captions it when that is no QLabel (a label takes a
// buddy): a reader reaches the drop-down from its caption.
void labelWith(QWidget& dropDown, QWidget& caption);

// Tells a screen reader text where the focus is. Qt has no announcement of its own: the focused
// object (a list's current item) is told as the focus again, with text as its description,
// which Orca and NVDA read with it; its own description comes back when the focus leaves.
void announce(const QString& text);

// Tells a screen reader the focus again, read whole: a closed drop-down the user changed.
void retellFocus();

// What was announced on iface and is still told there, for the module's own interfaces.
QString announcedOn(const QAccessibleInterface& iface);

// While one lives, no focus event reaches a screen reader: an operation that hides and shows
// controls moves Qt's focus through them, and each would be read. When the last one ends, a
// focus that is not the one told before is told once, then what was announced meanwhile.
class QuietFocus {
public:
    QuietFocus();
    ~QuietFocus();
    QuietFocus(const QuietFocus&) = delete;
    QuietFocus& operator=(const QuietFocus&) = delete;
};

// While one lives, focus events are told under a QuietFocus too: a box that waits for its
// answer in the middle of an operation must be read.
class HeardFocus {
public:
    HeardFocus();
    ~HeardFocus();
    HeardFocus(const HeardFocus&) = delete;
    HeardFocus& operator=(const HeardFocus&) = delete;

private:
    int quiet_;
};

// What is told to a screen reader goes to the platform; with a watch set, to the watch instead,
// after the same filter: a test reads there what a reader would be told.
void watchToldEvents(QAccessible::UpdateHandler watch);

// The filter that every event Qt tells a reader passes through. Qt calls it only while a reader
// listens; a test, where none does, hands it the events Qt would tell.
void tellReader(QAccessibleEvent& event);

} // namespace pelox::window
