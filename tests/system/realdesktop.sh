# Sourced after desktop.sh: the desktops of Debian started as their sessions start them, each
# part as its own process on the private display, with a private session bus and settings in
# WORK. Sets DOCK (the panel's window) and DESKTOP_KEYBOARD_TOOL (the process that keeps a
# keyboard group per window).
#   start_real_desktop xfce|mate LAYOUTS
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
    local i
    for i in $(seq 200); do
        desktop_process "$1" >/dev/null && return 0
        sleep 0.05
    done
    return 1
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

start_real_desktop() {
    local desktop=$1 layouts=$2
    start_xserver
    setxkbmap -layout "$layouts" -option '' || fail "setxkbmap failed (package x11-xkb-utils)"
    start_session_bus
    case $desktop in
    xfce) start_xfce ;;
    mate) start_mate ;;
    *) fail "no such desktop: $desktop" ;;
    esac
}
