# Sourced by the tests of Windows programs: a throw-away wine prefix whose programs all run on
# one virtual desktop ("shell", with wine's taskbar Shell_TrayWnd) on a private X server with no
# window manager, and optionally a private PulseAudio server that wine's audio driver plays to.
# Everything goes with the script (privatedesktop.sh's WORK and PIDS; the prefix's wineserver).
#   start_wine_desktop [sound]   sets DISPLAY and WINEPREFIX; with sound, SINK is the null sink
#                                whose monitor records what wine plays
#   start_test_by_keyboard CODE NAME   from the running program's window to its instruction screen
#   probe ARGS...                the desk probe (the caller's probe_exe) with Unix line ends; its
#                                own exit status
#   winpath PATH                 a host path as wine programs see it (after start_wine_desktop)
#   unpack_program ZIP           unpacks the zip into WORK; sets program to its qirnwosk.exe
#   caption                      the program window's title

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/privatedesktop.sh"

end_wine() {
    # the prefix's wineserver would otherwise outlive the run
    [ -d "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
    cleanup
}
trap end_wine EXIT

caption='QIRN.WOSK - Методика оценки управленческих навыков'

# Without pipefail a pipeline's status is its last command's: the probe's own is handed on.
probe() {
    wine "$probe_exe" "$@" | tr -d '\r'
    return "${PIPESTATUS[0]}"
}

# The prefix's drive_c is C:, the rest of the host's / is Z:. Wine's shell opens no shortcut by a
# Z: path into drive_c ("failed to get data object"), so drive_c goes by C: as on Windows.
winpath() {
    local path=$1 drive=Z:
    if [[ $path == "${WINEPREFIX:-}/drive_c/"* ]]; then
        path=${path#"$WINEPREFIX/drive_c"}
        drive=C:
    fi
    echo "$drive${path//\//\\}"
}

unpack_program() {
    unzip -q "$1" -d "$WORK/zip" || fail "cannot unpack $1"
    program=$(find "$WORK/zip" -name qirnwosk.exe | head -n1)
    [ -n "$program" ] || fail "no qirnwosk.exe in $1"
}

# Opens "О программе" from the window's system menu by the keyboard (Alt+Space; the entry is the
# menu's last, below wine's own "About Wine", one Up from the first), presses OK and types the
# code and the name: the instruction screen shows.
#   start_test_by_keyboard CODE NAME
start_test_by_keyboard() {
    xdotool key alt+space
    probe menu 3000 >/dev/null || fail "Alt+Space opened no system menu"
    xdotool key Up Return
    probe window About 5000 >/dev/null || fail "the About box did not open from the system menu by the keyboard"
    xdotool keydown Return; sleep 0.3; xdotool keyup Return
    sleep 0.3
    xdotool type --delay 40 "$1"
    xdotool key Return
    xdotool type --delay 40 "$2"
    xdotool key Return
    sleep 0.5
}

start_wine_desktop() {
    local tool i
    for tool in wine wineserver Xvfb; do
        command -v "$tool" >/dev/null || fail "$tool not found (Debian packages: wine wine64 xvfb)"
    done
    start_xserver 1280x1024x24
    export WINEPREFIX=$WORK/prefix WINEDEBUG=-all LANG=C.UTF-8
    unset WINELOADER WINESERVER
    # no Mono or Gecko installers, no menu entries on the host, no ALSA; PulseAudio only for sound
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winealsa.drv=d"
    if [ "${1:-}" = sound ]; then
        for tool in pulseaudio pactl; do
            command -v "$tool" >/dev/null || fail "$tool not found (Debian packages: pulseaudio pulseaudio-utils)"
        done
        SINK=wine_out
        pulseaudio --daemonize=no -n --exit-idle-time=-1 --log-level=error \
            --load="module-null-sink sink_name=$SINK" \
            --load="module-native-protocol-unix auth-anonymous=1 socket=$WORK/pulse.socket" \
            >/dev/null 2>&1 &
        PIDS+=($!)
        export PULSE_SERVER=unix:$WORK/pulse.socket
        for i in $(seq 100); do
            pactl info >/dev/null 2>&1 && break
            sleep 0.05
        done
        pactl info >/dev/null 2>&1 || fail "the private PulseAudio server does not answer"
    else
        WINEDLLOVERRIDES+=";winepulse.drv=d"
    fi
    export WINEDLLOVERRIDES

    # One wineserver for the whole run, so that the services started with the prefix stay up.
    mkdir -p "$WINEPREFIX"
    wineserver -p
    # The virtual desktop brings the taskbar and keeps a program's exit code, unlike
    # `wine explorer /desktop=`; a crash must not wait for someone to close a dialog.
    cat >"$WORK/settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="shell"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"shell"="1024x768"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
    # The first program run creates the prefix (several seconds).
    wine regedit /S "$(winpath "$WORK/settings.reg")" >"$WORK/prefix.log" 2>&1 || {
        cat "$WORK/prefix.log" >&2
        fail "could not set up the wine prefix"
    }
}
