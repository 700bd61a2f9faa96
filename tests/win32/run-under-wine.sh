#!/bin/bash
# Runs a Windows test program under wine, in a throw-away prefix on a private X server, and
# exits with the program's own exit code.
#   run-under-wine.sh PROGRAM.exe [ARGS...]
set -u

program=$1
shift

for tool in wine wineserver Xvfb; do
    if ! command -v "$tool" >/dev/null; then
        echo "run-under-wine: $tool not found (Debian packages: wine wine64 xvfb)" >&2
        exit 1
    fi
done
if [ ! -f "$program" ]; then
    echo "run-under-wine: $program was not built: install g++-mingw-w64-x86-64 and configure again" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qirnwosk-wine.XXXXXX")
xvfb_pid=
cleanup() {
    # the prefix's wineserver would otherwise outlive the run
    [ -d "$work/prefix" ] && WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A private display: Xvfb picks a free number and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
    grep -q . "$work/display" 2>/dev/null && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "run-under-wine: Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done
if ! grep -q . "$work/display"; then
    echo "run-under-wine: Xvfb gave no display number" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

export HOME="$work"
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
# no Mono or Gecko installers, no menu entries on the host, no sound drivers
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winealsa.drv,winepulse.drv=d"
unset WINELOADER WINESERVER

# One wineserver for the whole run, so that the services started with the prefix stay up.
mkdir -p "$WINEPREFIX"
wineserver -p

# Every program runs on one virtual desktop named "shell", which brings wine's taskbar
# ("Shell_TrayWnd") and keeps the program's exit code, unlike `wine explorer /desktop=`.
# A crash must not wait for someone to close a dialog.
cat >"$work/settings.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="shell"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"shell"="1024x768"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
EOF
# The first program run creates the prefix (about 6 s). Wine maps the host's / to Z:.
if ! wine regedit /S "Z:${work//\//\\}\\settings.reg" >"$work/prefix.log" 2>&1; then
    echo "run-under-wine: could not set up the wine prefix:" >&2
    cat "$work/prefix.log" >&2
    exit 1
fi

wine "$program" "$@"
