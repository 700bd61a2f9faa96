#!/usr/bin/python3
"""Reads the running program's controls from the accessibility bus, as a screen reader does,
and checks what one screen offers.

    screenreader.py SCREEN [RELATION]

SCREEN is one of: about, entry, item-open, item-chosen, item-61, thanks; RELATION the rater's
(subordinate, peer, superior) when the program runs a rater form. Each waits up to 5 s
for the screen to appear on the bus, then checks it; failures are printed and the exit code
is 1. Needs Debian's python3-gi and gir1.2-atspi-2.0, and the program started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the same session bus.
"""

import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib  # noqa: E402

APP = 'QIRN-WOSK'
# What screenreader.sh types on the entry screen (desktop.sh's enter_subject).
SUBJECT_CODE = 'A-17'
SUBJECT_NAME = 'Иванов'
# The entry fields ask for the respondent, or in a rater form for the rated manager.
RATER = len(sys.argv) > 2
ENTRY_FIELDS = (('Введите код руководителя', 'Введите Фамилию И.О. руководителя') if RATER
                else ('Введите код обследуемого', 'Введите Фамилию И.О. обследуемого'))
ENTRY_CONTROLS = ENTRY_FIELDS + ('Enter - Ввод', 'Esc - Выход')
CONTINUE = 'Enter - Продолжение...'
# Roles a person reads or operates; each of them must carry a name when it is on screen.
# Containers (filler, frame), scroll bars and the status bar's own frame are left out: what
# they show is in their children.
NAMED_ROLES = {
    'push button', 'check box', 'toggle button', 'radio button', 'text', 'password text',
    'label', 'panel', 'image', 'dialog', 'menu item',
}


class Node:
    def __init__(self, acc, parent=None):
        self.parent = parent
        self.role = acc.get_role_name()
        self.name = acc.get_name() or ''
        self.description = acc.get_description() or ''
        states = acc.get_state_set()
        self.showing = states.contains(Atspi.StateType.SHOWING)
        self.checked = states.contains(Atspi.StateType.CHECKED)
        self.sensitive = states.contains(Atspi.StateType.SENSITIVE)
        self.text = ''
        if 'Text' in acc.get_interfaces():
            self.text = Atspi.Text.get_text(acc, 0, Atspi.Text.get_character_count(acc))
        box = acc.get_extents(Atspi.CoordType.SCREEN)
        self.x, self.y, self.width, self.height = box.x, box.y, box.width, box.height
        self.children = [Node(acc.get_child_at_index(i), self) for i in range(acc.get_child_count())]

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def path(self):
        node, parts = self, []
        while node:
            parts.append('%s %r' % (node.role, node.name))
            node = node.parent
        return ' < '.join(parts)


def read_tree():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == APP:
            return Node(app)
    return None


def shown(tree):
    """What is on screen: showing, and inside nothing that is not."""
    def visit(node):
        if not node.showing:
            return
        yield node
        for child in node.children:
            yield from visit(child)
    for child in tree.children:
        yield from visit(child)


def one_line(text):
    return ' '.join(text.split())


def unnamed(tree):
    return ['no name: ' + n.path() for n in shown(tree) if n.role in NAMED_ROLES and not n.name.strip()]


def find(tree, role, name):
    return [n for n in shown(tree) if n.role == role and n.name == name]


# ---------------------------------------------------------------------------------------------
# What each screen must offer. Each returns a list of faults; empty means the screen is right.

def about(tree):
    faults = unnamed(tree)
    boxes = [n for n in shown(tree) if n.role == 'dialog' and n.name == 'About']
    if not boxes:
        return faults + ['the About box is not on screen']
    box = boxes[0]
    inside = [n for n in box.walk() if n.showing]
    if not [n for n in inside if n.role == 'push button' and n.name == 'OK']:
        faults.append('no button "OK" in the About box')
    labels = [n for n in inside if n.role == 'label']
    if len(labels) != 7:  # the name, the four lines under it, version, credit, three contacts
        faults.append('the About box shows %d labels, expected 7' % len(labels))
    if not [n for n in inside if n.role == 'label' and n.name == APP]:
        faults.append('the program name is not read in the About box')
    if not [n for n in inside if n.role == 'image' and n.name]:
        faults.append('the picture in the About box has no name')
    return faults


def entry(tree):
    faults = unnamed(tree)
    for role, name in (('text', ENTRY_FIELDS[0]),
                       ('text', ENTRY_FIELDS[1]),
                       ('push button', 'Enter - Ввод'),
                       ('push button', 'Esc - Выход')):
        if not find(tree, role, name):
            faults.append('no %s named "%s" on the entry screen' % (role, name))
    return faults


def scale(tree, chosen):
    """The five answer buttons, left to right, each described by the caption under it."""
    faults = []
    buttons = sorted((n for n in shown(tree) if n.role in ('check box', 'toggle button')
                      and n.name in ('1', '2', '3', '4', '5')), key=lambda n: n.x)
    if [b.name for b in buttons] != ['1', '2', '3', '4', '5']:
        return ['the answer buttons read %s, expected 1 to 5 from left to right'
                % [b.name for b in buttons]]
    # The caption boxes read as labels: one piece of text each, where it stands.
    captions = [n for n in shown(tree) if n.role == 'label' and n.parent and n.parent.name == 'Шкала ответов']
    for button in buttons:
        centre = button.x + button.width / 2
        under = [c for c in captions if c.x <= centre <= c.x + c.width and c.y > button.y]
        if len(under) != 1:
            faults.append('button %s: %d caption boxes under it' % (button.name, len(under)))
            continue
        caption = under[0]
        if not caption.name.strip():
            faults.append('button %s: the caption under it is empty' % button.name)
        if button.description != caption.name:
            faults.append('button %s: described as %r, the caption under it reads %r'
                          % (button.name, button.description, caption.name))
        if button.checked != (button.name == chosen):
            faults.append('button %s: checked is %s, the chosen point is %s'
                          % (button.name, button.checked, chosen or 'none'))
    return faults


def covered_entry(tree):
    """Nothing of the entry screen is within reach once the test panel covers it: no control,
    and neither the code nor the name anywhere in what the tree says."""
    faults = []
    for node in tree.walk():
        if node.role in ('text', 'password text', 'push button') and node.name in ENTRY_CONTROLS:
            faults.append('the covered entry screen is within reach: ' + node.path())
        for said in (node.name, node.description, node.text):
            if SUBJECT_CODE in said or SUBJECT_NAME in said:
                faults.append('the respondent is read back during the test: ' + node.path())
    return faults


def item(tree, number, chosen):
    faults = unnamed(tree) + covered_entry(tree)
    boxes = [n for n in shown(tree) if n.role == 'text' and n.text.startswith('%d. ' % number)]
    if len(boxes) != 1 or len(boxes[0].text) < 20:
        faults.append('the text of item %d is not read from the item box' % number)
    elif not boxes[0].name:
        faults.append('the item box has no name')
    faults += scale(tree, chosen)
    buttons = find(tree, 'push button', CONTINUE)
    if len(buttons) != 1:
        faults.append('no button "%s"' % CONTINUE)
    elif buttons[0].sensitive != bool(chosen):
        faults.append('"%s" is %s with %s chosen' % (
            CONTINUE, 'enabled' if buttons[0].sensitive else 'disabled', chosen or 'nothing'))
    return faults


def thanks(tree):
    faults = unnamed(tree) + covered_entry(tree)
    texts = [n for n in shown(tree) if n.role == 'text' and n.parent and n.parent.role == 'panel'
             and n.parent.name.strip() == 'Общая инструкция']
    if len(texts) != 1 or not texts[0].text.strip():
        faults.append('the thank-you text is not read')
    if [n for n in shown(tree) if n.name in (CONTINUE, 'Шкала ответов')]:
        faults.append('the scale or the Continue button is still on screen')
    return faults


SCREENS = {
    'about': about,
    'entry': entry,
    'item-open': lambda tree: item(tree, 1, None),
    'item-chosen': lambda tree: item(tree, 1, '3'),
    'item-61': lambda tree: item(tree, 61, None),
    'thanks': thanks,
}


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[1] not in SCREENS:
        sys.exit('usage: screenreader.py ' + '|'.join(SCREENS) + ' [RELATION]')
    check = SCREENS[sys.argv[1]]
    deadline = time.monotonic() + 5
    while True:
        try:
            tree = read_tree()
            faults = check(tree) if tree else ['%s is not on the accessibility bus' % APP]
        except GLib.Error as error:  # a control went away while it was read
            faults = ['reading the tree failed: %s' % error.message]
        if not faults or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    for fault in faults:
        print('%s: %s' % (sys.argv[1], fault))
    sys.exit(1 if faults else 0)


if __name__ == '__main__':
    main()
