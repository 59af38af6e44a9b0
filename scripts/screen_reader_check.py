#!/usr/bin/python3
"""Reads the running Pelox window as a screen reader does, through AT-SPI, and checks that its
controls are read by their captions and that a message box is read with its text; then walks
it with the keys while Orca runs, and checks in Orca's debug log what Orca would have spoken:
a switch from the ROM list speaks the new emulator and no other control, Down on a closed
drop-down speaks its new item, a page turn speaks the page, and the message box is read.

Run by scripts/screen-reader-check, which starts the window and Orca on a virtual screen with a
D-Bus session; PELOX_ORCA_LOG names Orca's debug log. With --dump it prints the whole tree
first: role, name, text and labels of each object.
"""

import os
import re
import subprocess
import sys
import time

import pyatspi


def find_app(name, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    sys.exit(f"no application {name!r} on the accessibility bus")


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def labels_of(node):
    return [relation.getTarget(i).name
            for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(relation.getNTargets())]


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def dump(node, depth=0):
    text = text_of(node)
    print("  " * depth + f"[{node.getRoleName()}] {node.name!r}"
          + (f" text={text!r}" if text is not None else "")
          + (f" labelled by {labels_of(node)}" if labels_of(node) else "")
          + ("" if showing(node) else " (hidden)"))
    for child in children(node):
        dump(child, depth + 1)


failures = []


def check(what, ok):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def shown(app, role):
    return [node for node in walk(app) if node.getRole() == role and showing(node)]


def read_window(app):
    names = lambda role: [node.name for node in shown(app, role)]
    check("the lists are read as Directory and Rom Name",
          names(pyatspi.ROLE_LIST)[:2] == ["Directory", "Rom Name"])
    check("the text boxes are read by their labels",
          {"Emulator", "Temporary Directory", "Emulator Directory"} <= set(names(pyatspi.ROLE_TEXT)))
    boxes = shown(app, pyatspi.ROLE_CHECK_BOX)
    check("an option's check box is read by its caption",
          bool(boxes) and boxes[0].name not in ("", "Command Line Options"))
    if boxes:
        print(f"      {boxes[0].name!r}")
    # a drop-down reads as its chosen item, labelled by its caption
    drops = shown(app, pyatspi.ROLE_COMBO_BOX)
    check("the drive list is labelled Drive", any("Drive" in labels_of(node) for node in drops))
    options = [node for node in drops if "Drive" not in labels_of(node)]
    check("a list option's drop-down is read as its chosen item, labelled by its caption",
          bool(options) and all(labels_of(node) and node.name == text_of(node)
                                for node in options))
    for node in options:
        print(f"      {labels_of(node)}: {node.name!r}")
    check("no shadow copy of a caption: each caption read once",
          names(pyatspi.ROLE_LABEL).count("Rom Name") == 1
          and names(pyatspi.ROLE_LABEL).count("Drive") == 1)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def message_boxes(app):
    return [node for node in walk(app)
            if node.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG) and showing(node)]


def read_a_message(app, enter="Return"):
    """Clicks the first ROM and presses Enter (GO); the launcher in the home cannot run, so a
    message box says why. Escape closes it. (Orca keeps keypad Enter for itself: "where am I".)"""
    rom = next(node for node in walk(app)
               if node.getRole() == pyatspi.ROLE_LIST_ITEM and node.parent.name == "Rom Name")
    extents = rom.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(extents.x + extents.width // 2), str(extents.y + extents.height // 2),
            "click", "1")
    time.sleep(0.3)
    xdotool("key", enter)
    boxes = []
    for _ in range(200):
        boxes = message_boxes(app)
        if boxes:
            break
        time.sleep(0.1)
    check("Enter on a ROM is GO: a message box says why nothing ran", bool(boxes))
    if not boxes:
        return
    words = [node.name for node in walk(boxes[0]) if node.getRole() == pyatspi.ROLE_LABEL]
    print(f"      {boxes[0].getRoleName()} {boxes[0].name!r}: {words}")
    check("the message box is read with its text",
          any(word.startswith("cannot launch: ") for word in words))
    xdotool("key", "Escape")
    for _ in range(30):
        if not message_boxes(app):
            break
        time.sleep(0.1)
    check("Escape closes the message box", not message_boxes(app))


class OrcaLog:
    """What Orca says it would speak, as its debug log gives it, from a mark on."""

    # an utterance can hold line breaks; a key's echo has a blank before its voice
    SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)' ?(?:\{| voice=)", re.DOTALL)

    def __init__(self, path):
        self.path = path
        self.start = 0

    def _text(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def mark(self):
        self.start = len(self._text())

    def spoken(self, settle=2.0, longest=20.0):
        """The lines spoken since the mark, once Orca has been quiet for settle seconds."""
        end = time.time() + longest
        last, quiet_since = None, time.time()
        while time.time() < end:
            lines = [m.group(1) for m in self.SPOKEN.finditer(self._text()[self.start:])]
            if lines != last:
                last, quiet_since = lines, time.time()
            elif time.time() - quiet_since >= settle:
                break
            time.sleep(0.2)
        return [line for line in last or [] if line.strip()]

    def wait_for(self, word, seconds=30):
        end = time.time() + seconds
        while time.time() < end:
            if word in self._text():
                return True
            time.sleep(0.3)
        return False


def key(*keys):
    xdotool("key", *keys)


def control_names(app):
    """The names of the controls a user can reach, as Orca would say them."""
    names = set()
    for node in walk(app):
        state = node.getState()
        if state.contains(pyatspi.STATE_FOCUSABLE) and state.contains(pyatspi.STATE_SHOWING) \
                and node.getRole() not in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_MENU_ITEM):
            names.add(node.name)
            names.update(labels_of(node))
    return {name for name in names if name}


def focused(app):
    return next((node for node in walk(app) if node.getState().contains(pyatspi.STATE_FOCUSED)
                 and node.getRole() != pyatspi.ROLE_FRAME), None)


def emulator(app):
    return text_of(find(app, pyatspi.ROLE_TEXT, "Emulator"))


def find(app, role, name):
    return next((node for node in walk(app) if node.getRole() == role and node.name == name
                 and showing(node)), None)


def focus(node):
    # the keys go to the window again (a box that closed left them nowhere: no window manager)
    xdotool("search", "--name", "^Pelox 95$", "windowfocus")
    node.queryComponent().grabFocus()
    time.sleep(1.5)


def say(what, lines):
    print(f"      {what}: {lines}")


def hear_a_message(app, log):
    """The box GO brings up is read, its text with it."""
    log.mark()
    read_a_message(app)
    lines = log.spoken()
    say("Orca on the box", lines)
    check("Orca reads the message box with its text",
          any("cannot launch" in line for line in lines))


def hear_a_switch(app, log):
    rom_list = find(app, pyatspi.ROLE_LIST, "Rom Name")
    focus(rom_list)
    before = emulator(app)
    others = control_names(app) - {"Rom Name", before}
    log.mark()
    key("ctrl+n")
    lines = log.spoken()
    after = emulator(app)
    say(f"Orca after Ctrl+N from the ROM list ({before} to {after})", lines)
    check("a switch from the ROM list speaks the new emulator",
          after != before and any(after in line for line in lines))
    spoken_others = sorted(name for name in others
                           if any(re.search(rf"\b{re.escape(name)}\b", line) for line in lines))
    check("... and no other control", not spoken_others)
    if spoken_others:
        print(f"      also spoken: {spoken_others}")
    node = focused(app)
    check("... and the focus stays in the ROM list",
          node is not None and (node.name == "Rom Name" or node.parent.name == "Rom Name"))


def hear_a_drop_down(app, log):
    drops = [node for node in walk(app) if node.getRole() == pyatspi.ROLE_COMBO_BOX
             and showing(node) and "Drive" not in labels_of(node)]
    check("an option's drop-down is shown", bool(drops))
    if not drops:
        return
    drop = drops[0]
    focus(drop)
    caption = labels_of(drop)
    before = drop.name
    log.mark()
    key("Down")
    lines = log.spoken()
    now = focused(app)  # a reader is given the drop-down anew, read whole
    after = now.name if now is not None and now.getRole() == pyatspi.ROLE_COMBO_BOX else ""
    say(f"Orca after Down on {caption} ({before} to {after})", lines)
    check("Down on a closed drop-down speaks its new item",
          bool(after) and after != before and any(after in line for line in lines))


def hear_a_page_turn(app, log):
    for _ in range(20):  # to an emulator with two pages of options
        page = next((node for node in walk(app) if node.name.startswith("Options page ")
                     and showing(node)), None)
        if page:
            break
        key("ctrl+n")
        time.sleep(1.5)
    check("an emulator with more than one page of options", page is not None)
    if page is None:
        return
    focus(find(app, pyatspi.ROLE_PUSH_BUTTON, "Next options page"))
    log.mark()
    key("space")
    lines = log.spoken()
    say("Orca after a page turn", lines)
    check("a page turn speaks the page",
          any(re.search(r"Options page 2 of \d", line) for line in lines))


def main():
    app = find_app("pelox")
    time.sleep(1)  # the first lists are read on the next turn of the window's loop
    if "--dump" in sys.argv:
        dump(app)
    read_window(app)
    log = OrcaLog(os.environ["PELOX_ORCA_LOG"])
    check("Orca runs and speaks", log.wait_for("SPEECH OUTPUT"))
    time.sleep(2)
    hear_a_message(app, log)
    hear_a_switch(app, log)
    hear_a_drop_down(app, log)
    hear_a_page_turn(app, log)
    print(f"{len(failures)} failed" if failures else "all read and heard as they should")
    sys.exit(1 if failures else 0)


main()
