#!/usr/bin/env bash
# The takeover on GNOME on Wayland (gnome-shell 43 headless), the program through XWayland,
# driven through mutter's RemoteDesktop API as a keyboard and a mouse would: in every cycle the
# window covers the screen (the top bar out of reach), "us" is the layout in force at the start,
# "ru" once the About box's OK has opened subject entry, held for HOLD seconds and through Shift
# presses (at each of them the compositor gives XWayland its group again), and after the end (Alt+F4,
# SIGTERM, SIGKILL) XWayland's keyboard is the operator's again and GNOME's input sources and
# saved settings are as they were. The Super key leaves the overview shut during the test (the
# program shuts it through the shell's D-Bus) and opens it after the end.
#   gnomewayland.sh PROGRAM XKBGROUP LAYOUTS
# QIRNWOSK_DESKTOP_CYCLES (default 1), QIRNWOSK_DESKTOP_HOLD (default 10) as for realdesktops.sh.
source "$(dirname "$0")/desktop.sh"
source "$(dirname "$0")/realdesktop.sh"
program=$1 xkbgroup=$2 operator_layouts=$3 desktop=gnome-wayland
cycles=${QIRNWOSK_DESKTOP_CYCLES:-1} hold=${QIRNWOSK_DESKTOP_HOLD:-10}
# The program chooses XWayland by itself.
unset QT_QPA_PLATFORM

group() { "$xkbgroup"; }
# The layout in force, from what two keys type now (XWayland's rules names are its defaults,
# "us", whatever keymap the compositor gave it): the Y key and the Q key.
active_layout() {
    case "$("$xkbgroup" --types 29)/$("$xkbgroup" --types 24)" in
    y/q) echo us ;;
    z/q) echo de ;;
    Cyrillic_en/Cyrillic_shorti) echo ru ;;
    *) echo "other ($("$xkbgroup" --types 29)/$("$xkbgroup" --types 24))" ;;
    esac
}
keyboard() { echo "$(setxkbmap -query 2>/dev/null | grep -v WARNING | tr -s ' ' | tr '\n' ' ')group $(group), $(active_layout) in force"; }

start_real_desktop "$desktop" "$operator_layouts"
before=$(keyboard)
settings_before=$(gnome_saved_settings)

for cycle in $(seq "$cycles"); do
    for end in close SIGTERM SIGKILL; do
        start_program "$program"
        wait_until 5 'xwininfo -id "$WIN" | grep -q -- "-geometry 1280x1024+0+0"' ||
            fail "gnome-wayland: cycle $cycle, $end: the window does not cover the screen: $(xwininfo -id "$WIN" | grep geometry)"
        expect_layout us 3 "at the start"
        expect_layout_held us 1 "at the start"
        remote key 125 # Super
        sleep 1.5
        [ "$(overview_active)" = false ] || fail "gnome-wayland: cycle $cycle, $end: the Super key opened the overview during the test"
        expect_layout us 3 "after the Super key"
        remote move 600 500
        remote click 3
        sleep 0.3
        remote key 103 28 # Up, Return: "О программе", the menu's last entry
        wait_for_window '^About$' >/dev/null || fail "gnome-wayland: cycle $cycle, $end: the About box did not open"
        remote key 28
        expect_layout ru 3 "after the About box's OK"
        remote down 42
        remote key 16 16 # Shift+Q twice
        remote up 42
        expect_layout_held ru "$([ "$cycle" = 1 ] && echo "$hold" || echo 2)" "on the entry screen"
        kill -0 "$PID" 2>/dev/null || fail "gnome-wayland: cycle $cycle, $end: the program ended by itself"
        case $end in
        close)
            remote down 56
            remote key 62 # Alt+F4
            remote up 56
            ;;
        SIGTERM) kill -TERM "$PID" ;;
        SIGKILL) kill -KILL "$PID" ;;
        esac
        wait_exit "$PID" 2>/dev/null
        [ "$CODE" != running ] || fail "gnome-wayland: cycle $cycle, $end: the program did not end"
        [ "$end" = SIGKILL ] || [ "$CODE" = 0 ] || fail "gnome-wayland: cycle $cycle, $end: exit code $CODE"
        wait_until 3 '[ "$(keyboard)" = "$before" ]'
        sleep 1
        [ "$(keyboard)" = "$before" ] || fail "gnome-wayland: cycle $cycle, $end: the keyboard is $(keyboard), not $before"
        [ "$(gnome_saved_settings)" = "$settings_before" ] || fail "gnome-wayland: cycle $cycle, $end: the saved settings changed: $(gnome_saved_settings)"
        remote key 125
        wait_until 3 '[ "$(overview_active)" = true ]' || fail "gnome-wayland: cycle $cycle, $end: the Super key does not open the overview after the test"
        close_overview || fail "gnome-wayland: the overview did not close"
        echo "cycle $cycle, $end: us, ru held, given back"
    done
done
echo "PASS: gnome-wayland from $operator_layouts: $cycles cycles of close, SIGTERM and SIGKILL"
