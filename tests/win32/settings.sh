#!/bin/bash
# The workstation's settings under HKEY_LOCAL_MACHINE\SOFTWARE\QIRN-WOSK\qirnwosk, where group
# policy (or the MSI) writes them, read by the Windows program from its zip under wine: a start
# with no option keeps the record there, sealed to the recipient the settings name, and a
# setting that names a missing folder is refused in a message box with exit code 2.
#   settings.sh ZIP DESKPROBE.exe QIRNWOSK   (QIRNWOSK: the Linux build, for the keys and the report)
set -u
source "$(dirname "$0")/winedesktop.sh"

zip=$1
probe_exe=$2
linux=$3
[ -f "$zip" ] || fail "$zip is missing: scripts/windows.sh makes it"
start_wine_desktop
unpack_program "$zip"
setting() {
    wine reg add 'HKLM\SOFTWARE\QIRN-WOSK\qirnwosk' /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1 ||
        fail "wine reg add $1 failed"
}
drive_c=$WINEPREFIX/drive_c
mkdir -p "$drive_c/results" "$drive_c/keys"
"$linux" --new-key "$drive_c/keys/psychologist" >/dev/null || fail "--new-key failed"

# A missing folder, the program started as a shortcut starts it (no console, no standard
# handles): the box names the setting, OK ends the program with code 2.
setting results 'C:\missing'
box=$(probe alone 20000 "$(winpath "$program")") || fail "no message box for the refused setting: $box"
[[ $box == *'C:\missing'* ]] || fail "the box does not name the setting's folder: $box"
[[ $box == *$'\nexit 2' ]] || fail "not exit code 2 for a refused setting: $box"

# The record the settings ask for, sealed: the journal is made at the test start.
setting results 'C:\results'
setting recipient 'C:\keys\psychologist.pub'
wine "$program" >"$WORK/out" 2>&1 &
pid=$!
PIDS+=($pid)
probe window "$caption" 20000 >/dev/null || fail "the program's window did not show"
start_test_by_keyboard 'A-17' 'Иванов И.И.'
xdotool key Return 3 Return 4
wait_until 5 'journal=$(find "$drive_c/results" -name "*.sealed" | head -n1)
    [ -n "$journal" ] && [ "$(wc -l <"$journal")" -ge 5 ]'
[ -n "$journal" ] || fail "no sealed journal in C:\\results: $(ls -A "$drive_c/results")"
xdotool key alt+F4
wait_until 5 '! running "$pid"' || fail "the program did not close"
wait "$pid"
grep -aqF 'A-17' "$journal" && fail "the sealed journal shows the code"
"$linux" --report "$drive_c/results" --out "$WORK/report" --key "$drive_c/keys/psychologist" >"$WORK/report.out" 2>&1 ||
    fail "the report: $(cat "$WORK/report.out")"
grep -q ',"A-17",' "$WORK/report/results.csv" && grep -q ',3,4,' "$WORK/report/results.csv" ||
    fail "the report of the sealed journal: $(cat "$WORK/report/results.csv")"
echo "PASS: the registry's settings under wine: a refused folder in a message box (exit 2); a start"\
     "with no option recorded sealed in C:\\results (${journal##*/}), opened by the report"
