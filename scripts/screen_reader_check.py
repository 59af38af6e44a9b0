#!/usr/bin/python3
"""Reads the running Pelox window as a screen reader does, through AT-SPI, and checks that its
controls are read by their captions and that a message box is read with its text.

Run by scripts/screen-reader-check, which starts the window on a virtual screen with a D-Bus
session. With --dump it prints the whole tree first: role, name, text and labels of each object.
"""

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
    drops = {node.name: node for node in shown(app, pyatspi.ROLE_COMBO_BOX)}
    check("the drive list is read as Drive", "Drive" in drops)
    options = [node for name, node in drops.items() if name != "Drive"]
    check("a list option's drop-down is read by its caption, its chosen item as its text",
          bool(options) and all(node.name in labels_of(node) and text_of(node) for node in options))
    for node in options:
        print(f"      {node.name!r}: {text_of(node)!r}")
    check("no shadow copy of a caption: each caption read once",
          names(pyatspi.ROLE_LABEL).count("Rom Name") == 1
          and names(pyatspi.ROLE_LABEL).count("Drive") == 1)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def message_boxes(app):
    return [node for node in walk(app)
            if node.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG) and showing(node)]


def read_a_message(app):
    """Clicks the first ROM and presses keypad Enter (GO); the launcher in the home cannot run,
    so a message box says why. Escape closes it."""
    rom = next(node for node in walk(app)
               if node.getRole() == pyatspi.ROLE_LIST_ITEM and node.parent.name == "Rom Name")
    extents = rom.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(extents.x + extents.width // 2), str(extents.y + extents.height // 2),
            "click", "1")
    time.sleep(0.3)
    xdotool("key", "KP_Enter")
    boxes = []
    for _ in range(50):
        boxes = message_boxes(app)
        if boxes:
            break
        time.sleep(0.1)
    check("keypad Enter on a ROM is GO: a message box says why nothing ran", bool(boxes))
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


def main():
    app = find_app("pelox")
    time.sleep(1)  # the first lists are read on the next turn of the window's loop
    if "--dump" in sys.argv:
        dump(app)
    read_window(app)
    read_a_message(app)
    print(f"{len(failures)} failed" if failures else "all read as they should")
    sys.exit(1 if failures else 0)


main()
