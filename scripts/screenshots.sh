#!/usr/bin/env bash
# Builds if needed and photographs the running program on a private virtual display: the About
# box, the entry screen, the instruction screen, an item with a chosen answer and the thank-you
# screen, and a rater form's instruction screen, each cropped to its window with the window
# manager's frame, into docs/screenshots/; and the first page of the feedback report that
# --report makes of the test (it carries the day it was made).
# The display is 1024 x 768, where the maximized window's client area is the layout's own
# 1024 x 749. Usage: scripts/screenshots.sh [OUT_DIR]
set -euo pipefail
source "$(dirname "$0")/deps.sh"
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/docs/screenshots}

install_missing "${BUILD_PACKAGES[@]}" xvfb xdotool openbox x11-utils imagemagick poppler-utils
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qirnwosk >/dev/null
program=$build/qirnwosk

fail() { echo "screenshots: $*" >&2; exit 1; }
source "$top/scripts/privatedesktop.sh"
# No sound server: the program plays nothing.
export QT_QPA_PLATFORM=xcb
start_desktop 1024x768x24 -dpi 96

window() {
    wait_for_window "$1" || fail "no window named $1"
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
    import -window root "$WORK/root.png"
    # No time stamps in the file, so an unchanged screen gives an unchanged file.
    convert "$WORK/root.png" -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" \
        +repage -strip "$out/$2"
    echo "$out/$2"
}

# Starts the program with the options given and opens its About box; sets main and about.
start_and_open_about() {
    "$program" "$@" >"$WORK/out" 2>&1 &
    PIDS+=($!)
    main=$(window 'QIRN')
    xdotool windowactivate --sync "$main"
    xdotool mousemove 600 500 click 3
    sleep 0.3
    xdotool key Up Return
    about=$(window '^About$')
}

mkdir -p "$out" "$WORK/results"
start_and_open_about --results "$WORK/results"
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
wait "${PIDS[-1]}" || fail "the program did not end well: $(cat "$WORK/out")"

# A peer's form: the instruction screen with the rater's texts and the rated manager's name.
start_and_open_about --rater peer
xdotool windowactivate --sync "$about" key Return
sleep 0.3
xdotool type --delay 20 'M-3'
xdotool key Return
xdotool type --delay 20 'Петрова Н.В.'
xdotool key Return
shoot "$main" rater-instruction-screen.png
xdotool key alt+F4
wait "${PIDS[-1]}" || fail "the program did not end well: $(cat "$WORK/out")"

"$program" --report "$WORK/results" --out "$WORK/report" >/dev/null || fail "no report"
pdftoppm -r 90 -png -singlefile "$WORK/report"/feedback_*.pdf "$WORK/feedback"
convert "$WORK/feedback.png" -strip "$out/report-feedback.png"
echo "$out/report-feedback.png"
