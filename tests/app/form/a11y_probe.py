#!/usr/bin/python3
"""Reads the running player through the desktop's accessibility bus, as a screen reader
does. Usage: a11y_probe.py tree | check | focused | press NAME | menu
  tree     prints the accessible tree (role, name, description, actions, value, states)
  check    exits 1 unless the window's controls are there with their roles and names
  focused  prints the role and name of the focused object
  press    runs the press action of the push button NAME
  rows     prints the number of rows of the track list
  listen SECONDS  prints the player's announcements (names, values, focus, selection)
                  as "event role "name"" lines for that long
"""
import sys

import pyatspi

EXPECTED_BUTTONS = [
    "Play", "Stop", "Previous", "Rewind", "Fast forward", "Next", "Add tracks",
    "Remove track", "Save playlist", "Load playlist", "Exit", "Minimise",
]


def player():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and (app.name or "").lower() == "tunewick":
            return app
    return None


def walk(node, depth=0):
    yield node, depth
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def value(node):
    try:
        v = node.queryValue()
    except NotImplementedError:
        return None
    return (v.currentValue, v.minimumValue, v.maximumValue)


def describe(node, depth):
    states = node.getState()
    marks = [n for n, s in (("focused", pyatspi.STATE_FOCUSED), ("selected", pyatspi.STATE_SELECTED),
                            ("focusable", pyatspi.STATE_FOCUSABLE), ("showing", pyatspi.STATE_SHOWING))
             if states.contains(s)]
    text = "%s%s \"%s\"" % ("  " * depth, node.getRoleName(), node.name)
    if node.description:
        text += " description=\"%s\"" % node.description
    names = actions(node)
    if names:
        text += " actions=%s" % ",".join(names)
    v = value(node)
    if v is not None:
        text += " value=%g [%g..%g]" % v
    if marks:
        text += " {%s}" % " ".join(marks)
    return text


def find(app, role, name=None):
    for node, _ in walk(app):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def check(app):
    faults = []
    window = find(app, "frame") or find(app, "window")
    if window is None or window.name != "Tunewick":
        faults.append("no window named Tunewick")
    for name in EXPECTED_BUTTONS:
        button = find(app, "push button", name)
        if button is None:
            faults.append("no push button %r" % name)
        elif "Press" not in actions(button):
            faults.append("push button %r has no Press action" % name)
        elif not button.description:
            faults.append("push button %r has no description" % name)
    volume = find(app, "slider", "Volume")
    if volume is None or value(volume) is None or value(volume)[1:] != (0.0, 10.0):
        faults.append("no Volume slider with a value from 0 to 10")
    if find(app, "progress bar", "Position") is None:
        faults.append("no Position progress bar")
    tracks = find(app, "list", "Track list")
    rows = [] if tracks is None else [tracks.getChildAtIndex(i) for i in range(tracks.childCount)]
    if [r.getRoleName() for r in rows] != ["list item", "list item"]:
        faults.append("the track list does not show its two rows")
    elif not ("one" in rows[0].name and "two" in rows[1].name):
        faults.append("rows named %r" % [r.name for r in rows])
    for fault in faults:
        print("FAULT:", fault)
    return 1 if faults else 0


def listen(seconds):
    from gi.repository import GLib

    def heard(event):
        source = event.source
        try:
            if source.getApplication().name.lower() != "tunewick":
                return
            role, name = source.getRoleName(), source.name
        except Exception:  # an object gone before it was read
            return
        print("%s %s \"%s\"" % (event.type, role, name), flush=True)

    events = ["object:property-change:accessible-name", "object:property-change:accessible-value",
              "object:state-changed:focused", "object:selection-changed",
              "object:children-changed", "focus:"]
    pyatspi.Registry.registerEventListener(heard, *events)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() or False)
    print("listening", flush=True)
    pyatspi.Registry.start()
    return 0


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if sys.argv[1] == "listen":
        return listen(float(sys.argv[2]))
    app = player()
    if app is None:
        print("the player is not on the accessibility bus")
        return 1
    command = sys.argv[1]
    if command == "tree":
        for node, depth in walk(app):
            print(describe(node, depth))
        return 0
    if command == "check":
        return check(app)
    if command == "focused":
        for node, _ in walk(app):
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                print("%s \"%s\"" % (node.getRoleName(), node.name))
        return 0
    if command == "press":
        button = find(app, "push button", sys.argv[2])
        if button is None:
            return 1
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        return 0 if action.doAction(names.index("Press")) else 1
    if command == "rows":
        tracks = find(app, "list", "Track list")
        print(-1 if tracks is None else tracks.childCount)
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
