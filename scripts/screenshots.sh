#!/usr/bin/env bash
# Builds if needed and photographs the running program on a private virtual display: the About
# box, the entry screen, the instruction screen, an item with a chosen answer and the thank-you
# screen, each cropped to its window with the window manager's frame, into docs/screenshots/.
# The display is 1024 x 768, where the maximized window's client area is the layout's own
# 1024 x 749. Usage: scripts/screenshots.sh [OUT_DIR]
set -euo pipefail
source "$(dirname "$0")/deps.sh"
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/docs/screenshots}

install_missing "${BUILD_PACKAGES[@]}" xvfb xdotool openbox x11-utils imagemagick
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qirnwosk >/dev/null
program=$build/qirnwosk

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "screenshots: $*" >&2; exit 1; }

# A private display with a window manager, and no sound server: the program plays nothing.
export HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb
chmod 700 "$work"
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -noreset -nolisten tcp 3>"$work/display" \
    >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    fail "no window named $1"
}

# Photographs window $1 with its frame into $out/$2. The pointer is parked in the corner first,
# so that no control is hovered and no tool tip is open; the program's own parking does the same.
shoot() {
    local x y w h left right top bottom
    xdotool mousemove 0 0
    sleep 0.4
    eval "$(xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ { print "x=" $2+0 } /Absolute upper-left Y/ { print "y=" $2+0 }
        /Width/ { print "w=" $2+0 } /Height/ { print "h=" $2+0 }')"
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    import -window root "$work/root.png"
    # No time stamps in the file, so an unchanged screen gives an unchanged file.
    convert "$work/root.png" -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" \
        +repage -strip "$out/$2"
    echo "$out/$2"
}

mkdir -p "$out"
"$program" >"$work/out" 2>&1 &
pids+=($!)
main=$(window 'QIRN')
xdotool windowactivate --sync "$main"

xdotool mousemove 600 500 click 3
sleep 0.3
xdotool key Up Return
about=$(window '^About$')
shoot "$about" about-box.png

xdotool windowactivate --sync "$about" key Return
sleep 0.3
xdotool type --delay 20 'A-17'
xdotool key Return
xdotool type --delay 20 'Иванов И.И.'
shoot "$main" entry-screen.png

xdotool key Return
shoot "$main" instruction-screen.png

xdotool key Return 4
shoot "$main" item-answered.png

xdotool key Return
for item in $(seq 2 87); do xdotool key $(( (item * 7) % 5 + 1 )) Return; done
shoot "$main" thank-you-screen.png

xdotool key alt+F4
