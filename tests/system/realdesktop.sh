# Sourced after desktop.sh: the desktops of Debian started as their sessions start them, each
# part as its own process on the private display, with a private session bus and settings in
# WORK. Sets DOCK (the panel's window, empty where the compositor draws the panel) and
# DESKTOP_KEYBOARD_TOOL (the process that keeps a keyboard group per window).
#   start_real_desktop xfce|mate|kde|cinnamon|gnome LAYOUTS
# LAYOUTS is the operator's list ("de", "us,ru"), set before the desktop's tools start, as a
# session finds it at login.

# Waits up to 10 s for the dock window of the panel whose WM_CLASS matches $1.
wait_for_dock() {
    local i id
    for i in $(seq 200); do
        for id in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
            if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DOCK; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.05
    done
    return 1
}

# Prints the pid of a process on this display whose name matches $1.
desktop_process() {
    local pid
    for pid in $(pgrep -- "$1"); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && { echo "$pid"; return 0; }
    done
    return 1
}

# Waits up to 10 s for that process.
wait_for_process() {
    local name=$1
    wait_until 10 'desktop_process "$name" >/dev/null'
}

# Xfce 4.18: xfwm4, xfsettingsd, xfconfd (started by the bus) and a panel with a task list and
# the keyboard-layouts plugin, which keeps a layout per window by default.
start_xfce() {
    export XDG_CURRENT_DESKTOP=XFCE
    local conf=$HOME/.config/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$conf"
    cat >"$conf/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="7"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="tasklist"/>
    <property name="plugin-7" type="string" value="xkb"/>
  </property>
</channel>
XML
    start_wm xfwm4 --compositor=off
    xfsettingsd --no-daemon >/dev/null 2>&1 &
    PIDS+=($!)
    xfce4-panel >/dev/null 2>&1 &
    PIDS+=($!)
    DOCK=$(wait_for_dock xfce4-panel) || fail "xfce4-panel did not start"
    DESKTOP_KEYBOARD_TOOL=panel-7-xkb
    wait_for_process "$DESKTOP_KEYBOARD_TOOL" || fail "the keyboard-layouts plugin did not start (package xfce4-xkb-plugin)"
}

# MATE 1.26: marco, mate-settings-daemon (its keyboard plugin keeps a group per window by
# default) and mate-panel with its default layout; settings in dconf, started by the bus.
start_mate() {
    export XDG_CURRENT_DESKTOP=MATE
    start_wm marco --no-composite
    mate-settings-daemon >/dev/null 2>&1 &
    PIDS+=($!)
    mate-panel >/dev/null 2>&1 &
    PIDS+=($!)
    DOCK=$(wait_for_dock mate-panel) || fail "mate-panel did not start"
    DESKTOP_KEYBOARD_TOOL=mate-settings-daemon
}

# Adds to PIDS the processes on this display that the desktop's parts started themselves.
adopt_display_processes() {
    local pid
    for pid in $(pgrep -u "$(id -u)" .); do
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "DISPLAY=$DISPLAY" && PIDS+=($pid)
    done
}

# KDE Plasma 5.27 on X11: kwin, kded (its keyboard module set to the operator's list, the
# layout kept per window) and plasmashell with its default panel.
start_kde() {
    export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
    mkdir -p "$HOME/.config" "$XDG_RUNTIME_DIR/dbus-1/services"
    printf '[Layout]\nUse=true\nLayoutList=%s\nSwitchMode=Window\n' "$1" >"$HOME/.config/kxkbrc"
    # plasmashell reports to the splash screen, which only a session starts: the stand-in the
    # bus would start for it waits for it and outlives the test.
    printf '[D-BUS Service]\nName=org.kde.KSplash\nExec=/bin/false\n' \
        >"$XDG_RUNTIME_DIR/dbus-1/services/org.kde.KSplash.service"
    dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
        /org/freedesktop/DBus org.freedesktop.DBus.ReloadConfig >/dev/null
    start_wm kwin_x11
    kded5 >/dev/null 2>&1 &
    PIDS+=($!)
    plasmashell >/dev/null 2>&1 &
    PIDS+=($!)
    DOCK=$(wait_for_dock plasmashell) || fail "plasmashell did not show its panel"
    DESKTOP_KEYBOARD_TOOL=kded5
    # plasmashell's kio worker for the desktop folder outlives the X server and the bus and
    # stops only on SIGKILL: it is ended with the rest.
    trap 'adopt_display_processes; unmount_all; cleanup' EXIT
}

# The work area's height, the panels' struts taken off.
work_area_height() { xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= [0-9]*, [0-9]*, [0-9]*, \([0-9]*\).*/\1/p'; }

# Cinnamon 5.6: cinnamon (muffin's compositor, which draws the panel: no window of its own, only
# a work area smaller than the screen) and the settings daemon's keyboard plugin.
start_cinnamon() {
    export XDG_CURRENT_DESKTOP=X-Cinnamon
    local height i
    height=$(xdpyinfo | sed -n 's/ *dimensions: *[0-9]*x\([0-9]*\) pixels.*/\1/p')
    start_wm cinnamon
    csd-keyboard >/dev/null 2>&1 &
    PIDS+=($!)
    wait_until 10 '[ "$(work_area_height)" ] && [ "$(work_area_height)" -lt "$height" ]' || fail "cinnamon did not draw its panel"
    DOCK=
    DESKTOP_KEYBOARD_TOOL=csd-keyboard
    wait_for_process "$DESKTOP_KEYBOARD_TOOL" || fail "csd-keyboard did not start (package cinnamon-settings-daemon)"
}

# A stand-in for the system bus, which gnome-shell will not start without: anyone may own and
# call anything on it, and nothing answers there but what the test starts.
start_system_bus() {
    local bus=$WORK/system-bus
    cat >"$WORK/system-bus.conf" <<XML
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/> <allow own="*"/>
    <allow send_type="method_call"/> <allow send_type="signal"/>
    <allow send_type="method_return"/> <allow send_type="error"/>
    <allow receive_type="method_call"/> <allow receive_type="signal"/>
    <allow receive_type="method_return"/> <allow receive_type="error"/>
  </policy>
</busconfig>
XML
    dbus-daemon --config-file="$WORK/system-bus.conf" --nofork --nopidfile >/dev/null 2>&1 &
    PIDS+=($!)
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$bus
    wait_until 5 '[ -S "$bus" ]' || fail "the system bus stand-in did not start"
}

# The shell's own D-Bus property org.gnome.Shell.OverviewActive: true or false. Each call is
# bounded (gdbus waits 25 s by default): the polls around it count tries, not seconds, and a
# shell that owns its name but does not answer would hold the test up far past its timeout.
overview_active() {
    gdbus call --session --timeout 2 --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive 2>/dev/null |
        sed -n 's/^(<\(true\|false\)>,)$/\1/p'
}
# Asked again while the shell still plays its start-up animation, which ignores the request.
close_overview() {
    local i
    for i in $(seq 10); do
        gdbus call --session --timeout 2 --dest org.gnome.Shell --object-path /org/gnome/Shell \
            --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' >/dev/null
        wait_until 1 '[ "$(overview_active)" = false ]' && return 0
    done
    return 1
}

# The operator's input sources as GNOME keeps them, LAYOUTS in order, the last one in use.
gnome_input_sources() {
    local layout sources= mru=
    for layout in ${1//,/ }; do
        sources+="${sources:+, }('xkb', '$layout')"
        mru="('xkb', '$layout')${mru:+, }$mru"
    done
    gsettings set org.gnome.desktop.input-sources sources "[$sources]"
    gsettings set org.gnome.desktop.input-sources mru-sources "[$mru]"
}
# What GNOME has saved of its settings (dconf's database of the user).
gnome_saved_settings() { gsettings list-recursively org.gnome.desktop.input-sources; cksum <"$HOME/.config/dconf/user"; }

# GNOME 43 on Xorg: gnome-shell as the window manager and compositor (it draws the top bar: no
# window of its own, a work area smaller than the screen, and sets the keymap from the input
# sources, LAYOUTS here) and the settings daemon's keyboard part. It starts in the overview, as
# a session does; the overview is closed.
start_gnome_x11() {
    export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=x11
    command -v gnome-shell >/dev/null || fail "gnome-shell is missing (package gnome-shell)"
    start_system_bus
    gnome_input_sources "$1"
    start_wm gnome-shell --x11
    /usr/libexec/gsd-keyboard >/dev/null 2>&1 &
    PIDS+=($!)
    wait_until 10 '[ -n "$(overview_active)" ]' || fail "gnome-shell is not on the session bus"
    close_overview || fail "the overview did not close"
    DOCK=
    DESKTOP_KEYBOARD_TOOL=gnome-shell
    # What the bus started for the shell (its calendar and notification services) is ended
    # with the rest.
    trap 'adopt_display_processes; unmount_all; cleanup' EXIT
}

# GNOME 43 on Wayland, as the default session starts: gnome-shell headless with a virtual
# monitor (no GPU), XWayland beside it, the settings daemon's keyboard part; LAYOUTS as GNOME's
# input sources. Sets DISPLAY to XWayland's, WAYLAND_DISPLAY, and INPUT (the process that sends
# keys and pointer events through mutter's RemoteDesktop API; see remoteinput.py) with its
# command and answer pipes INPUT_IN and INPUT_OUT.
start_gnome_wayland() {
    local layouts=$1 shell
    export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
    unset DISPLAY
    command -v gnome-shell >/dev/null || fail "gnome-shell is missing (package gnome-shell)"
    command -v Xwayland >/dev/null || fail "Xwayland is missing (package xwayland)"
    start_session_bus
    start_system_bus
    gnome_input_sources "$layouts"
    gnome-shell --wayland --headless --virtual-monitor 1280x1024 >"$WORK/shell.log" 2>&1 &
    shell=$!
    PIDS+=($shell)
    /usr/libexec/gsd-keyboard >/dev/null 2>&1 &
    PIDS+=($!)
    wait_until 15 '[ -n "$(overview_active)" ]' || fail "gnome-shell is not on the session bus: $(tail -3 "$WORK/shell.log")"
    close_overview || fail "the overview did not close"
    export WAYLAND_DISPLAY=$(ls "$XDG_RUNTIME_DIR" | grep -m1 -x 'wayland-[0-9]*')
    # XWayland's display and key, as the shell started it.
    local xwayland
    wait_until 10 'xwayland=$(pgrep -P "$shell" -a Xwayland)' || fail "gnome-shell started no XWayland"
    export DISPLAY=$(grep -o ' :[0-9]*' <<<"$xwayland" | tr -d ' ')
    export XAUTHORITY=$(sed -n 's/.* -auth \([^ ]*\).*/\1/p' <<<"$xwayland")
    wait_until 10 'xdpyinfo >/dev/null 2>&1' || fail "XWayland does not answer on $DISPLAY"
    mkfifo "$WORK/input-in" "$WORK/input-out"
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/remoteinput.py" <"$WORK/input-in" >"$WORK/input-out" 2>"$WORK/input.log" &
    INPUT=$!
    PIDS+=($INPUT)
    exec {INPUT_IN}>"$WORK/input-in" {INPUT_OUT}<"$WORK/input-out"
    local ready
    read -r -t 10 ready <&"$INPUT_OUT" && [ "$ready" = ready ] || fail "mutter's RemoteDesktop API does not answer: $(cat "$WORK/input.log")"
    DOCK=
    DESKTOP_KEYBOARD_TOOL=gnome-shell
    trap 'adopt_display_processes; unmount_all; cleanup' EXIT
}

# Sends a command to the remote input and waits for its answer (10 s).
remote() {
    local answer
    echo "$*" >&"$INPUT_IN"
    read -r -t 10 answer <&"$INPUT_OUT" && [ "$answer" = ok ] || fail "remote input: '$*' not done: $(tail -3 "$WORK/input.log")"
}

# The layout checks of a takeover cycle, for the scripts that source this file: they define
# active_layout and keyboard, and set desktop (their messages' prefix), cycle and end.
# Waits up to $2 s (3 by default) for layout $1 to be the one in force.
expect_layout() {
    local wanted=$1
    wait_until "${2:-3}" '[ "$(active_layout)" = "$wanted" ]' ||
        fail "$desktop: cycle $cycle, $end: $3: $(active_layout) is in force, not $1 ($(keyboard))"
}
# Layout $1 stays the one in force for $2 s, looked at every 0.1 s, once the focus changes and
# keymap loads that the desktop's tool answers (within ~150 ms) and the program's answers are
# over.
expect_layout_held() {
    local i
    sleep 0.5
    for i in $(seq $(($2 * 10))); do
        [ "$(active_layout)" = "$1" ] || fail "$desktop: cycle $cycle, $end: $3: $(active_layout) after $((i / 10)) s ($(keyboard))"
        sleep 0.1
    done
}

start_real_desktop() {
    local desktop=$1 layouts=$2
    if [ "$desktop" = gnome-wayland ]; then
        start_gnome_wayland "$layouts"
        return
    fi
    start_xserver
    setxkbmap -layout "$layouts" -option '' || fail "setxkbmap failed (package x11-xkb-utils)"
    start_session_bus
    case $desktop in
    xfce) start_xfce ;;
    mate) start_mate ;;
    kde) start_kde "$layouts" ;;
    cinnamon) start_cinnamon ;;
    gnome) start_gnome_x11 "$layouts" ;;
    *) fail "no such desktop: $desktop" ;;
    esac
}
