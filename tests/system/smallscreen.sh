#!/usr/bin/env bash
# A whole test by mouse on a screen smaller than the layout (smallscreen.sh PROGRAM WxH): the
# window is drawn smaller to fit, and every answer button and the Continue button are where the
# scaled layout puts them, inside the screen. The record of the test tells what was clicked.
source "$(dirname "$0")/desktop.sh"
program=$1
size=$2

start_desktop "${size}x24" -dpi 96
mkdir "$WORK/results"
start_program "$program" --results "$WORK/results"
xdotool windowactivate --sync "$WIN"
sleep 0.3
eval "$(xwininfo -id "$WIN" | awk -F: '
    /Absolute upper-left X/ { print "left=" $2+0 } /Absolute upper-left Y/ { print "top=" $2+0 }
    /Width/ { print "width=" $2+0 } /Height/ { print "height=" $2+0 }')"
screen_height=${size#*x}
[ $((top + height)) -le "$screen_height" ] || fail "the window runs past the screen's bottom"
# The point (x, y) of the layout on the screen, at the scale the window is drawn.
at() {
    awk -v x="$1" -v y="$2" -v l="$left" -v t="$top" -v w="$width" -v h="$height" 'BEGIN {
        f = w / 1024; if (h / 749 < f) f = h / 749; if (f > 1) f = 1
        printf "%d %d", l + x * f, t + y * f }'
}
click() { xdotool mousemove $(at "$1" "$2") click 1; }

about=$(open_about "$WIN") || fail "the About box did not open"
press_about_ok "$about"
xdotool type --delay 20 'A-17'
xdotool key Return
xdotool type --delay 20 'Иванов И.И.'
click 344 424 # Enter - Ввод
sleep 0.3
click 901 706 # Continue: the instruction screen is left
expected=()
for item in $(seq 87); do
    point=$(( (item * 3) % 5 + 1 ))
    expected+=("$point")
    click $(( 10 + 198 * (point - 1) + 84 + 20 )) $(( 520 + 30 + 18 ))
    click 901 706
done
sleep 0.3
[ "$(pointer_at)" = "X=0 Y=0 " ] || fail "the test did not reach its end (pointer at $(pointer_at))"
import -window root "$WORK/screen.png"
xdotool key alt+F4
wait_exit "$PID"
[ "$CODE" = 0 ] || { cat "$WORK/out"; fail "exit code $CODE"; }

/usr/bin/python3 - "$WORK/results" "${expected[*]}" <<'PYTHON' || fail "the record is not what was clicked"
import glob, json, sys
[journal] = glob.glob(sys.argv[1] + '/*.jsonl')
lines = [json.loads(line) for line in open(journal, encoding='utf-8')]
left = [line['answer'] for line in lines if line['type'] == 'item']
expected = [int(point) for point in sys.argv[2].split()]
if left != expected or lines[-1]['type'] != 'finish':
    sys.exit(f'answers {left}, expected {expected}')
PYTHON
echo "PASS: $size: the window ${width}x$height fits, a whole test by mouse recorded as clicked"
