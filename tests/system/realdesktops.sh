#!/usr/bin/env bash
# The takeover on a real desktop (its window manager, panel and keyboard tool, which keeps a
# layout per window): the operator works in a window of their own with LAYOUTS (the last group
# locked), starts the program, and in every cycle: "us" is the locked layout at the start and
# stays, "ru" once the About box's OK has opened subject entry and for HOLD seconds after, the
# program never ends by itself, and after the end (the window closed, SIGTERM, SIGKILL) the
# operator's layouts and group are exactly back and stay, the panel shown. The panel is out of
# reach during the test: hidden where it is a dock window, covered by the full-screen window
# where the compositor draws it. On GNOME the Super key and the hot corner do not open the overview
# during the test and the Super key does again after it; GNOME's saved settings stay as they are.
#   realdesktops.sh PROGRAM XKBGROUP xfce|mate|kde|cinnamon|gnome LAYOUTS
# QIRNWOSK_DESKTOP_CYCLES (default 1): cycles of the three ends; QIRNWOSK_DESKTOP_HOLD (default
# 10): seconds "ru" is watched in the first cycle (2 in the others).
source "$(dirname "$0")/desktop.sh"
source "$(dirname "$0")/realdesktop.sh"
program=$1 xkbgroup=$2 desktop=$3 operator_layouts=$4
cycles=${QIRNWOSK_DESKTOP_CYCLES:-1} hold=${QIRNWOSK_DESKTOP_HOLD:-10}

group() { "$xkbgroup"; }
# The locked group's layout.
active_layout() {
    local list
    IFS=, read -r -a list <<<"$(layouts)"
    echo "${list[$(group)]:-none}"
}
keyboard() { echo "$(setxkbmap -query | tr -s ' ' | tr '\n' ' ')group $(group)"; }
# The whole keymap the server holds, every name in it, as xkbcomp reads it out.
keymap() { xkbcomp -xkb "$DISPLAY" - 2>/dev/null | md5sum; }
# The panel as the operator sees it: its window's state, or the work area it leaves free.
panel() { if [ -n "$DOCK" ]; then dock_state; else xprop -root _NET_WORKAREA; fi; }
# Where the panel is no window, the program's window covers the whole screen.
covers_screen() {
    local screen
    screen=$(xdpyinfo | sed -n 's/ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
    xwininfo -id "$WIN" | grep -q -- "-geometry ${screen}+0+0"
}

start_real_desktop "$desktop" "$operator_layouts"
xmessage -title operator -geometry 400x200+100+100 "the operator's window" &
PIDS+=($!)
operator_window=$(wait_for_window '^operator$') \
    || fail "the operator's window did not open"
xdotool windowactivate --sync "$operator_window" 2>/dev/null
# The operator's last layout locked in their own window, as a keyboard shortcut would lock it.
groups=$(($(tr -cd , <<<"$operator_layouts" | wc -c) + 1))
group_wanted=$((groups - 1))
# The desktop's tool, still starting, may lock its own first: locked again until it stays.
for i in $(seq 10); do
    "$xkbgroup" "$group_wanted"
    sleep 1
    [ "$(group)" = "$group_wanted" ] && break
done
[ "$(group)" = "$group_wanted" ] || fail "$desktop: the operator's group did not stay locked ($(keyboard))"
before=$(keyboard)
keymap_before=$(keymap)
panel_before=$(panel)
[ "$desktop" != gnome ] || settings_before=$(gnome_saved_settings)

# GNOME's ways out of a window: the Super key and the hot corner (the pointer pushed into the
# top left corner). $1: whether they open the overview now.
expect_overview_ways() {
    # By its keycode (evdev's Super_L): by name xdotool finds it in group 0 only, locks that
    # group for the key and back, and the shell, locking its own back, takes the press for part
    # of a combination.
    xdotool key 133
    if [ "$1" = opens ]; then
        wait_until 3 '[ "$(overview_active)" = true ]' || fail "gnome: cycle $cycle, $end: the Super key does not open the overview after the test"
        close_overview || fail "gnome: the overview did not close"
        return
    fi
    sleep 0.5
    xdotool mousemove 20 20 sleep 0.1 mousemove 0 0 sleep 0.5 mousemove 600 500
    sleep 0.3
    [ "$(overview_active)" = false ] || fail "gnome: cycle $cycle, $end: the overview opened during the test"
}

for cycle in $(seq "$cycles"); do
    for end in close SIGTERM SIGKILL; do
        xdotool windowactivate --sync "$operator_window" 2>/dev/null
        start_program "$program"
        expect_layout us 3 "at the start"
        expect_layout_held us 1 "at the start"
        if [ -n "$DOCK" ]; then
            [ "$(dock_state)" != IsViewable ] || fail "$desktop: cycle $cycle, $end: the panel is shown during the test"
        else
            covers_screen || fail "$desktop: cycle $cycle, $end: the window does not cover the screen: $(xwininfo -id "$WIN" | grep geometry)"
        fi
        [ "$desktop" != gnome ] || expect_overview_ways closed
        about=$(open_about "$WIN") || fail "$desktop: cycle $cycle, $end: the About box did not open"
        # Held down a while, so that xdotool's own lock of the group lands before the program's.
        xdotool windowactivate --sync "$about" keydown Return
        sleep 0.3
        xdotool keyup Return
        expect_layout ru 3 "after the About box's OK"
        expect_layout_held ru "$([ "$cycle" = 1 ] && echo "$hold" || echo 2)" "on the entry screen"
        kill -0 "$PID" 2>/dev/null || fail "$desktop: cycle $cycle, $end: the program ended by itself"
        case $end in
        close)
            if [ "$desktop" = cinnamon ]; then
                # muffin at times leaves Alt+F4 to the focused window after a keymap load, any
                # window's: Close from the program's window menu (the entry above the last).
                xdotool windowactivate --sync "$WIN" mousemove 600 500 click 3
                sleep 0.3
                xdotool key Up Up Return
            else
                xdotool windowactivate --sync "$WIN" key alt+F4
            fi
            ;;
        SIGTERM) kill -TERM "$PID" ;;
        SIGKILL) kill -KILL "$PID" ;;
        esac
        wait_exit "$PID" 2>/dev/null
        [ "$CODE" != running ] || fail "$desktop: cycle $cycle, $end: the program did not end"
        [ "$end" = SIGKILL ] || [ "$CODE" = 0 ] || fail "$desktop: cycle $cycle, $end: exit code $CODE"
        for i in $(seq 60); do
            [ "$(keyboard)" = "$before" ] && [ "$(panel)" = "$panel_before" ] && break
            sleep 0.05
        done
        sleep 1 # the desktop's keyboard tool answers the focus change and the keymap load
        [ "$(keyboard)" = "$before" ] || fail "$desktop: cycle $cycle, $end: the keyboard is $(keyboard), not $before"
        [ "$(keymap)" = "$keymap_before" ] || fail "$desktop: cycle $cycle, $end: the keymap is not the operator's as it was"
        [ "$(panel)" = "$panel_before" ] || fail "$desktop: cycle $cycle, $end: the panel is not back: $(panel)"
        if [ "$desktop" = gnome ]; then
            [ "$(gnome_saved_settings)" = "$settings_before" ] || fail "gnome: cycle $cycle, $end: the saved settings changed: $(gnome_saved_settings)"
            expect_overview_ways opens
            xdotool windowactivate --sync "$operator_window" 2>/dev/null
        fi
        echo "cycle $cycle, $end: us, ru held, given back"
    done
done
echo "PASS: $desktop from $operator_layouts: $cycles cycles of close, SIGTERM and SIGKILL"
