#!/bin/bash
# The Windows program from its zip under wine, driven from outside as an operator and a
# respondent would: "О программе" from the real system menu (Alt+Space), OK, the code and the
# name, 87 answers by the keys 1 to 5 and Enter, the thank-you screen, the window closed. On the
# way wine's taskbar is hidden and shown again, the pointer is parked at (0, 0), and the start
# and finish sounds reach the PulseAudio sink. Then the program is ended from outside twice,
# by kill -9 of its wine process (after "О программе" chosen with the mouse) and by
# TerminateProcess: its watcher shows the taskbar again within a second and goes with it.
#   wholetest.sh ZIP DESKPROBE.exe
set -u
source "$(dirname "$0")/winedesktop.sh"

zip=$1
probe_exe=$2
[ -f "$zip" ] || fail "$zip is missing: scripts/windows.sh makes it"
[ -f "$probe_exe" ] || fail "$probe_exe was not built"
for tool in unzip xdotool parec python3; do
    command -v "$tool" >/dev/null || fail "$tool not found"
done

started=$(date +%s.%N)
since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }
start_wine_desktop sound
echo "wine prefix made in $(since "$started") s"
unpack_program "$zip"
pointer() { xdotool getmouselocation --shell | grep -E '^(X|Y)=' | tr '\n' ' '; }
copies() { probe count qirnwosk.exe; }

# Everything the sink plays, as 16-bit mono samples at 8 kHz; a phase's sound is the part of the
# recording between two of its sizes.
recording=$WORK/sink.raw
parec --latency-msec=20 --raw --format=s16le --channels=1 --rate=8000 -d "$SINK.monitor" >"$recording" &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$recording" ] && break; sleep 0.05; done
[ -s "$recording" ] || fail "parec records nothing from the sink's monitor"
mark() { stat -c %s "$recording"; }
# the loudest sample between two marks, in percent of full scale
loudness() {
    python3 - "$recording" "$1" "$2" <<'EOF'
import array, sys
with open(sys.argv[1], 'rb') as f:
    f.seek(int(sys.argv[2]) // 2 * 2)
    data = f.read((int(sys.argv[3]) - int(sys.argv[2])) // 2 * 2)
samples = array.array('h', data)
print(max((abs(s) for s in samples), default=0) * 100 // 32768)
EOF
}

start() {
    wine "$program" "$@" >"$WORK/out" 2>&1 &
    PID=$!
    PIDS+=($PID)
    probe window "$caption" 20000 >/dev/null || fail "the program's window did not show"
    probe taskbar hidden 3000 >/dev/null || fail "the taskbar stays visible while the program runs"
}

# --- the whole test ---------------------------------------------------------------------------
xdotool mousemove 700 700
before_start=$(mark)
start
pid=$PID
[ "$(copies)" = 2 ] || fail "not one program and one watcher running: $(copies)"
probe foreground "$caption" || fail "the program's window is not in front (the watcher took it?)"

start_test_by_keyboard 'A-17' 'Иванов И.И.'
[ "$(pointer)" = "X=0 Y=0 " ] || fail "pointer not parked after the start: $(pointer)"
after_start=$(mark)
start_sound=$(loudness "$before_start" "$after_start")
[ "$start_sound" -gt 5 ] || fail "no start sound reached the sink (peak $start_sound %)"

xdotool key Return # leave the instruction screen
xdotool mousemove 700 700
sleep 0.5
before_finish=$(mark)
for item in $(seq 87); do
    xdotool key --delay 30 $(( (item * 7) % 5 + 1 )) Return
done
sleep 2.5 # the finish sound
[ "$(pointer)" = "X=0 Y=0 " ] || fail "pointer not parked after the finish: $(pointer)"
finish_sound=$(loudness "$before_finish" "$(mark)")
[ "$finish_sound" -gt 5 ] || fail "no finish sound reached the sink (peak $finish_sound %)"

# The thank-you text in blue on the screen wine draws its desktop on.
import -window root "$WORK/screen.png"
blue=$(convert "$WORK/screen.png" -crop 1024x300+0+0 +repage \
    -fx '(b > 0.8 && r < 0.2 && g < 0.2) ? 1 : 0' -format '%[fx:mean]' info:)
awk -v b="$blue" 'BEGIN { exit !(b > 0.01) }' || fail "no blue thank-you text on screen ($blue)"

xdotool key alt+F4
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "the program did not close"
wait "$pid"
code=$?
[ "$code" = 0 ] || { cat "$WORK/out"; fail "exit code $code on close"; }
probe taskbar shown 1000 >/dev/null || fail "the taskbar is not back after the close"
sleep 0.5
[ "$(copies)" = 0 ] || fail "something of the program still runs after the close: $(copies)"
echo "PASS: whole test under wine (sounds at $start_sound % and $finish_sound % of full scale)"

# --- ended from outside -----------------------------------------------------------------------
# This time with the mouse: the caption icon, then the menu's last entry, both found where
# the window and the menu say they are; killed with the About box open.
start
read -r x y < <(probe sysmenu "$caption") || fail "no system menu button on the caption"
xdotool mousemove "$x" "$y" click 1
read -r left _ right bottom < <(probe menu 3000) || fail "the caption icon opened no system menu"
xdotool mousemove $(( (left + right) / 2 )) $(( bottom - 8 ))
sleep 0.2
xdotool click 1
probe window About 5000 >/dev/null || fail "the About box did not open from the system menu by the mouse"
ended=$(date +%s.%N)
kill -9 "$PID"
probe taskbar shown 1000 >/dev/null || fail "the taskbar is not back within a second of kill -9"
took=$(since "$ended")
sleep 0.5
[ "$(copies)" = 0 ] || fail "the watcher still runs after kill -9: $(copies)"
echo "PASS: taskbar back after kill -9 (seen $took s later, the probe's own start included)"

start
ended=$(date +%s.%N)
probe endtask "$caption" || fail "TerminateProcess failed"
probe taskbar shown 1000 >/dev/null || fail "the taskbar is not back within a second of TerminateProcess"
took=$(since "$ended")
sleep 0.5
[ "$(copies)" = 0 ] || fail "the watcher still runs after TerminateProcess: $(copies)"
echo "PASS: taskbar back after TerminateProcess (seen $took s later, the probe's own start included)"
echo "whole run $(since "$started") s"
