#!/usr/bin/python3
"""Keys and pointer for a headless GNOME on Wayland, through mutter's RemoteDesktop D-Bus API:
one session for the whole run. Commands on stdin, one a line, each answered "ok" on stdout:
  key CODE...        presses and releases evdev key codes in turn (hold with down/up)
  down CODE / up CODE
  move X Y           the pointer to (X, Y), from the top left corner it is first pushed into
  click BUTTON       1 left, 3 right
"""
import sys
import time

from gi.repository import Gio, GLib

BUTTONS = {"1": 0x110, "3": 0x111}  # BTN_LEFT, BTN_RIGHT

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(path, interface, method, args=None):
    return bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, args,
                         None, Gio.DBusCallFlags.NONE, 5000, None)


session = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
               "CreateSession").unpack()[0]
SESSION = "org.gnome.Mutter.RemoteDesktop.Session"
call(session, SESSION, "Start")


def key(code, pressed):
    call(session, SESSION, "NotifyKeyboardKeycode", GLib.Variant("(ub)", (code, pressed)))


def motion(dx, dy):
    call(session, SESSION, "NotifyPointerMotionRelative", GLib.Variant("(dd)", (dx, dy)))


def button(code, pressed):
    call(session, SESSION, "NotifyPointerButton", GLib.Variant("(ib)", (code, pressed)))


# mutter makes its virtual devices on their first event: one of each before any command.
key(42, True)
key(42, False)
motion(1, 1)
print("ready", flush=True)

for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    verb, args = words[0], words[1:]
    if verb == "key":
        for code in args:
            key(int(code), True)
            time.sleep(0.03)
            key(int(code), False)
            time.sleep(0.03)
    elif verb == "down":
        key(int(args[0]), True)
    elif verb == "up":
        key(int(args[0]), False)
    elif verb == "move":
        motion(-100000, -100000)
        time.sleep(0.05)
        motion(float(args[0]), float(args[1]))
    elif verb == "click":
        button(BUTTONS[args[0]], True)
        time.sleep(0.05)
        button(BUTTONS[args[0]], False)
    print("ok", flush=True)
call(session, SESSION, "Stop")
