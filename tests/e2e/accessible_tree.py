#!/usr/bin/python3
# Reads hintro's windows over the accessibility bus (AT-SPI), as a screen reader does.
#
#   accessible_tree.py dump                  the whole tree: role, name, description, actions
#   accessible_tree.py main                  checks the main window's controls
#   accessible_tree.py about modal|modeless  checks the About window
#   accessible_tree.py press NAME            the press action of the main window's button NAME
#   accessible_tree.py titles                "SELECTED-COUNT LABEL" of the title list
#   accessible_tree.py focused               the names of what has the focus, one a line
#   accessible_tree.py message TITLE         the texts of the message box TITLE, one a line
#   accessible_tree.py announced SECONDS     for that long, each focus event of hintro as it
#                                            comes, "ROLE NAME" a line: what a screen reader hears
#
# Needs Debian's python3-pyatspi, so it runs under /usr/bin/python3. Each command waits at
# most a few seconds for what it looks for; a failed check prints why and exits with 1.
import sys
import time

import pyatspi

WAIT_S = 5


class Failed(Exception):
    pass


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "hintro":
            return app
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def find(role, name):
    """The first node of that role and name in the program, waiting for it a little."""
    end = time.monotonic() + WAIT_S
    while True:
        app = program()
        if app is not None:
            for node in walk(app):
                if node.getRoleName() == role and node.name == name:
                    return node
        if time.monotonic() > end:
            raise Failed(f"no {role} named {name!r}")
        time.sleep(0.1)


def expect(node, description="", offers_press=None):
    what = f"{node.getRoleName()} {node.name!r}"
    if node.description != description:
        raise Failed(f"{what} is described as {node.description!r}, expected {description!r}")
    if offers_press is not None and ("Press" in actions(node)) != offers_press:
        raise Failed(f"{what} offers the actions {actions(node)}")


def labels_of(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return []


def check_main():
    main = find("frame", "Hintro! v1.1")
    strip = find("tool bar", "Toolbar")
    expect(strip)
    buttons = [("Exit", "Ask whether to exit"), ("Vocabulary", "Open the vocabulary document"),
               ("About", "Show the About window")]
    inside = [c.name for c in strip if c is not None and c.getRoleName() == "push button"]
    if inside != [name for name, _ in buttons]:
        raise Failed(f"the toolbar holds the buttons {inside}")
    for name, description in buttons:
        expect(find("push button", name), description, offers_press=True)
    expect(find("combo box", "Game system"))
    titles = find("list", "Titles")
    expect(titles)
    label = find("label", "Sega Genesis").name
    if labels_of(titles) != [label]:
        raise Failed(f"the title list is labelled by {labels_of(titles)}, expected [{label!r}]")
    if main.getState().contains(pyatspi.STATE_MODAL):
        raise Failed("the main window is announced as modal")


def check_about(modal):
    about = find("dialog", "About Hintro! v1.1")
    if about.getState().contains(pyatspi.STATE_MODAL) != modal:
        raise Failed(f"the About window is {'not ' if modal else ''}announced as modal")
    expect(find("image", "Hintro! v1.1"), offers_press=False)


def press(name):
    button = find("push button", name)
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        raise Failed(f"{name!r} offers no press action, only {names}")
    if not action.doAction(names.index("Press")):
        raise Failed(f"the press action of {name!r} failed")


def titles():
    node = find("list", "Titles")
    selected = [c for c in node if c is not None and c.getState().contains(pyatspi.STATE_SELECTED)]
    print(len(selected), *labels_of(node))


def selected():
    """Each selected title, and whether it is in view: "NAME showing" or "NAME hidden"."""
    node = find("list", "Titles")
    for c in node:
        if c is not None and c.getState().contains(pyatspi.STATE_SELECTED):
            print(c.name, "showing" if c.getState().contains(pyatspi.STATE_SHOWING) else "hidden")


def focused():
    app = program()
    if app is None:
        raise Failed("hintro is not on the accessibility bus")
    for node in walk(app):
        if node.getState().contains(pyatspi.STATE_FOCUSED) and node.getRoleName() != "list item":
            print(f"{node.getRoleName()} {node.name}")


def announced(seconds):
    from gi.repository import GLib

    def heard(event):
        if event.detail1 == 1 and event.source is not None:
            try:
                if event.host_application.name != "hintro":
                    return
            except Exception:
                return
            print(f"{event.source.getRoleName()} {event.source.name}", flush=True)

    pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    print("listening", flush=True)
    pyatspi.Registry.start()


def message(title):
    """What a screen reader reads of a message box: its labels' texts."""
    end = time.monotonic() + WAIT_S
    while True:
        app = program()
        for window in (app or []):
            if window is not None and window.name == title and window.getRoleName() in ("alert", "dialog"):
                for node in walk(window):
                    if node.getRoleName() == "label" and node.name:
                        print(node.name)
                return
        if time.monotonic() > end:
            raise Failed(f"no message box titled {title!r}")
        time.sleep(0.1)


def dump():
    app = program()
    if app is None:
        raise Failed("hintro is not on the accessibility bus")

    def show(node, depth):
        states = [pyatspi.stateToString(s) for s in node.getState().getStates()
                  if s in (pyatspi.STATE_MODAL, pyatspi.STATE_FOCUSED)]
        extra = "".join(f" [{a}]" for a in actions(node)) + "".join(f" <{s}>" for s in states)
        if labels_of(node):
            extra += f" labelled by {labels_of(node)}"
        description = f" — {node.description!r}" if node.description else ""
        if node.getRoleName() != "list item":
            print(f"{'  ' * depth}{node.getRoleName()} {node.name!r}{description}{extra}")
        for child in node:
            if child is not None:
                show(child, depth + 1)

    show(app, 0)


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    try:
        if command == "dump":
            dump()
        elif command == "main":
            check_main()
        elif command == "about" and len(argv) == 3:
            check_about(argv[2] == "modal")
        elif command == "press" and len(argv) == 3:
            press(argv[2])
        elif command == "titles":
            titles()
        elif command == "selected":
            selected()
        elif command == "focused":
            focused()
        elif command == "announced" and len(argv) == 3:
            announced(float(argv[2]))
        elif command == "message" and len(argv) == 3:
            message(argv[2])
        else:
            print("usage: accessible_tree.py dump|main|about modal|about modeless|press NAME|titles|selected|focused|announced SECONDS|message TITLE",
                  file=sys.stderr)
            return 2
    except Failed as failure:
        print(failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
