#!/usr/bin/env bash
# The operator's keymap holds a remap that its layout names do not describe (Caps Lock made F13
# by a core request, as `xmodmap -e 'keycode 66 = F13'` makes it) on a layout the program has
# to add its own to: however the program ends, that keymap comes back, not one rebuilt from the
# names. On "SIGKILL" its guardian gives it back.
#   keymap.sh PROGRAM close|SIGKILL
source "$(dirname "$0")/desktop.sh"
program=$1 end=$2

# The first keysym of the key, as xkbcomp writes it out: "key <CAPS> { [ F13 ] };" or over
# lines when it has actions of its own.
caps() {
    xkbcomp -xkb "$DISPLAY" - 2>/dev/null | sed -n '/^ *key <CAPS> *{/,/}/p' \
        | grep -o '\[ \+[A-Za-z0-9_]*' | head -n 1 | tr -d '[ '
}

start_desktop
setxkbmap -layout de -option '' || fail "setxkbmap failed (package x11-xkb-utils)"
/usr/bin/python3 - <<'PYTHON' || fail "cannot remap Caps Lock"
import ctypes
x11 = ctypes.CDLL('libX11.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x11.XOpenDisplay(None))
assert display.value, 'no display'
f13 = (ctypes.c_ulong * 1)(0xffca)
x11.XChangeKeyboardMapping(display, 66, 1, f13, 1)
x11.XCloseDisplay(display)
PYTHON
[ "$(caps)" = F13 ] || fail "the remap did not take: Caps Lock is $(caps)"

start_program "$program"
pid=$PID win=$WIN
# Put in force once the window is active.
wait_until 3 '[ "$(layouts)" = de,us,ru ]'
[ "$(layouts)" = de,us,ru ] || fail "the program did not add its layouts: $(layouts)"
[ "$(caps)" = Caps_Lock ] || fail "the program's keymap is not in force: Caps Lock is $(caps)"

case $end in
close) xdotool windowactivate --sync "$win" key Escape ;;
SIGKILL) kill -KILL "$pid" ;;
*) fail "no such end: $end" ;;
esac
wait_exit "$pid" 2>/dev/null
[ "$CODE" != running ] || fail "the program did not end"
# The program gives the keymap back before it ends; the guardian within its second.
wait_until 2 '[ "$(layouts)" = de ] && [ "$(caps)" = F13 ]'
[ "$(layouts)" = de ] || fail "the layouts are not given back: $(layouts), Caps Lock is $(caps)"
[ "$(caps)" = F13 ] || fail "the operator's keymap is not given back: Caps Lock is $(caps)"
echo "PASS: $end: the layouts and the remapped Caps Lock given back"
