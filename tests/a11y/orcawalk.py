#!/usr/bin/python3
"""Takes a whole test as a blind respondent would, with the keys alone and Orca running, and
checks what Orca said on each screen against what the screen shows (read over AT-SPI, so the
check holds whatever the texts of the instrument are).

    orcawalk.py ORCA_LOG ABOUT_WINDOW [RELATION]

RELATION: the rater's, when the program runs a rater form.

Each step presses keys with xdotool and waits up to 10 s for Orca to say what it must. Faults
are printed; the exit code is 1 if there were any."""

import re
import subprocess
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

APP = 'QIRN-WOSK'
WAIT = 10
RATER = len(sys.argv) > 3
ENTRY_FIELDS = (('Введите код руководителя', 'Введите Фамилию И.О. руководителя') if RATER
                else ('Введите код обследуемого', 'Введите Фамилию И.О. обследуемого'))
faults = []


def fault(text):
    print('FAULT: ' + text, flush=True)
    faults.append(text)
    if len(faults) >= 8:  # each waited its 10 s; the rest would say no more
        print('FAULT: too many faults, the walk stops here', flush=True)
        sys.exit(1)


class Speech:
    """What Orca said, from its debug log: one utterance per "SPEECH OUTPUT" entry."""
    entry = re.compile(r'^\d\d:\d\d:\d\d\.\d+ - ')
    said = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(?:voice=\S+\s*)?\{[^{}]*\}\s*$", re.S)

    def __init__(self, path):
        self.path = path
        self.mark = 0

    def all(self):
        with open(self.path, encoding='utf-8', errors='replace') as log:
            entries, current = [], None
            for line in log:
                if self.entry.match(line):
                    current = [line]
                    entries.append(current)
                elif current is not None:
                    current.append(line)
        return [m.group(1) for m in (self.said.search(''.join(e)) for e in entries) if m]

    def since_mark(self):
        return self.all()[self.mark:]

    def set_mark(self):
        self.mark = len(self.all())

    def wait(self, what, check):
        """Waits until one utterance since the mark passes check; returns it or None."""
        deadline = time.monotonic() + WAIT
        while True:
            for utterance in self.since_mark():
                if check(utterance):
                    return utterance
            if time.monotonic() > deadline:
                fault('%s: not spoken; Orca said since the step: %r' % (what, self.since_mark()))
                return None
            time.sleep(0.05)


def keys(*names):
    subprocess.run(['xdotool', 'key', '--delay', '60'] + list(names), check=True)


def squash(text):
    """The text as read aloud: words broken by hand across lines joined, no blanks at all."""
    text = re.sub(r'(?<=\w)-[ \t]*\r?\n\s*(?=[a-zа-яё])', '', text)
    return re.sub(r'\s+', '', text)


def contains_text(utterance, text):
    return squash(text) in squash(utterance)


# --- the program's screen over AT-SPI -------------------------------------------------------

def app():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        child = desktop.get_child_at_index(i)
        if child is not None and child.get_name() == APP:
            return child
    return None


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def text_of(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def texts():
    """The showing text boxes, by the title of their group box (their name)."""
    found = {}
    for node in walk(app()):
        if node.get_role_name() == 'text' and showing(node) and 'Text' in node.get_interfaces():
            found[node.get_name().strip()] = text_of(node)
    return found


def item_text(number):
    for text in texts().values():
        if text.startswith('%d. ' % number):
            return text
    return None


def captions():
    """The five captions, read from the answer buttons' descriptions, left to right."""
    buttons = [n for n in walk(app()) if n.get_role_name() in ('check box', 'toggle button')
               and n.get_name() in '12345' and n.get_name() and showing(n)]
    buttons.sort(key=lambda n: n.get_name())
    return [b.get_description() for b in buttons]


def status_line():
    for node in walk(app()):
        if node.get_role_name() == 'label' and showing(node) and node.get_parent() is not None \
                and node.get_parent().get_role_name() == 'status bar':
            return node.get_name()
    return None


def focused_node():
    for node in walk(app()):
        if node.get_state_set().contains(Atspi.StateType.FOCUSED):
            return node
    return None


def focused():
    node = focused_node()
    return None if node is None else '%s %r' % (node.get_role_name(), node.get_name())


def line_at_caret(node):
    """What a screen reader reads at the caret of a text box (Orca 43 asks for the line so)."""
    offset = Atspi.Text.get_caret_offset(node)
    return Atspi.Text.get_text_at_offset(node, offset, Atspi.TextBoundaryType.LINE_START).content


def says_scale(utterance, scale):
    """Every point with its caption, in order."""
    pattern = r'.*?'.join(r'%d\W+%s' % (i + 1, re.escape(squash(c))) for i, c in enumerate(scale))
    return re.search(pattern, squash(utterance)) is not None


# --- the walk ---------------------------------------------------------------------------------

def main():
    speech = Speech(sys.argv[1])
    about = sys.argv[2]

    # The operator: About box OK, then the respondent's code and name.
    subprocess.run(['xdotool', 'windowactivate', '--sync', about], check=True)
    speech.set_mark()
    keys('Return')
    speech.wait('the entry screen', lambda u: 'код' in u)
    subprocess.run(['xdotool', 'type', '--delay', '60', 'A-17'], check=True)
    keys('Return')
    subprocess.run(['xdotool', 'type', '--delay', '60', 'Иванов И.И.'], check=True)
    time.sleep(0.5)
    entered = [t for t in texts().values() if t]
    if len(entered) != 2:
        fault('the code and the name are not both in their fields: %r' % entered)
    speech.set_mark()
    start = speech.mark

    # The instruction screen: both instructions and the scale, in one go.
    keys('Return')
    scale = None
    for _ in range(50):
        scale = captions()
        if len(scale) == 5:
            break
        time.sleep(0.1)
    screen = texts()
    general = screen.get('Общая инструкция', '')
    part = next((t for n, t in screen.items() if n.startswith('Инструкция к вопросам')), '')
    if not general or not part:
        fault('the instruction screen shows no instructions: %r' % list(screen))
    # A rater is told whom they rate, in the item box, before the first statement.
    notice = screen.get('Панель вопросов. Часть 1.', '')
    if RATER and 'Иванов И.И.' not in notice:
        fault('the instruction screen does not name the rated manager: %r' % notice)
    speech.wait('the instruction screen', lambda u: contains_text(u, general) and contains_text(u, part)
                and contains_text(u, notice) and says_scale(u, scale))
    instruction_screen = len(speech.all())

    # Return without an answer on item 1 says why nothing happens.
    speech.set_mark()
    keys('Return')
    first = item_text(1)
    speech.wait('item 1', lambda u: first and contains_text(u, first))
    speech.set_mark()
    keys('Return')
    status = status_line()
    speech.wait('Return without an answer', lambda u: status and contains_text(u, status))

    # "Where am I" on the scale reads the captions on request.
    speech.set_mark()
    keys('KP_Enter')
    speech.wait('the scale on request', lambda u: says_scale(u, scale))

    # A point chosen is said with its caption; a change of mind too.
    for point in (3, 5):
        speech.set_mark()
        keys(str(point))
        speech.wait('point %d chosen' % point,
                    lambda u, p=point: re.search(r'\b%d\b' % p, u) and contains_text(u, scale[p - 1]))

    # Tab moves the focus on every time and never into the covered entry screen.
    seen = [focused()]
    for _ in range(5):
        keys('Tab')
        time.sleep(0.4)
        now = focused()
        if now == seen[-1]:
            fault('Tab left the focus on %s' % now)
        seen.append(now)
    for name in ENTRY_FIELDS:
        if any(name in (f or '') for f in seen):
            fault('Tab reached the covered entry screen: %r' % seen)

    # The part instruction reached by Tab reads as whole sentences, and Down reads the next.
    for _ in range(8):
        if 'Инструкция к вопросам' in (focused() or ''):
            break
        speech.set_mark()
        keys('Tab')
        time.sleep(0.4)
    box = focused_node()
    if box is None or 'Инструкция к вопросам' not in (box.get_name() or ''):
        fault('Tab never reached the part instruction: %r' % focused())
    else:
        first = line_at_caret(box)
        if not first.strip() or first.strip()[-1] not in '.!?' or re.search(r'\w-\s*$', first):
            fault('the part instruction reads %r at its caret, not a sentence' % first)
        speech.wait('the part instruction reached by Tab', lambda u: contains_text(u, first)
                    and not re.search(r'\w-$', u.strip()))
        speech.set_mark()
        keys('Down')
        time.sleep(0.4)
        second = line_at_caret(box)
        if second == first:
            fault('Down left the reading in the part instruction where it was: %r' % first)
        speech.wait('Down in the part instruction', lambda u: contains_text(u, second))

    # Every item in full; the scale where it changes, with the part instruction at 61 and 76.
    previous_scale = scale
    for number in range(2, 88):
        speech.set_mark()
        keys('4', 'Return')
        text = None
        for _ in range(50):
            text = item_text(number)
            if text:
                break
            time.sleep(0.05)
        if not text:
            fault('item %d never showed' % number)
            break
        scale = captions()
        screen = texts()
        part = next((t for n, t in screen.items() if n.startswith('Инструкция к вопросам')), '')
        changed = scale != previous_scale
        if changed != (number in (61, 74, 75, 76)):
            fault('item %d: the scale %s' % (number, 'changed' if changed else 'stayed'))

        def right(u, text=text, scale=scale, changed=changed, part=part, number=number):
            if not contains_text(u, text):
                return False
            if changed and not says_scale(u, scale):
                return False
            if number in (61, 76) and not contains_text(u, part):
                return False
            return True
        speech.wait('item %d' % number, right)
        previous_scale = scale

    # The thank-you screen in full.
    speech.set_mark()
    keys('4', 'Return')
    thanks = None
    for _ in range(50):
        thanks = texts().get('Общая инструкция', '')
        if 'Спасибо' in thanks:
            break
        time.sleep(0.1)
    speech.wait('the thank-you screen', lambda u: thanks.strip() and contains_text(u, thanks))

    # Neither the code nor the name was said once the test had started; in a rater form the
    # rated manager's name only on the instruction screen, where it is shown.
    after = speech.all()[start:]
    for secret in entered:
        said = after[instruction_screen - start:] if RATER and secret == 'Иванов И.И.' else after
        heard = [u for u in said if squash(secret) in squash(u)]
        if heard:
            fault('%r was spoken during the test: %r' % (secret, heard[:3]))
    print('%d utterances during the test' % len(after), flush=True)
    sys.exit(1 if faults else 0)


if __name__ == '__main__':
    main()
