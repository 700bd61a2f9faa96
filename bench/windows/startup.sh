#!/bin/bash
# Start-up of the Windows program from its zip under wine: exec to its window shown, timed
# inside wine by deskprobe (tests/win32), on a fresh prefix after one unmeasured start (the
# prefix's first start of a Qt program fills wine's font cache). Prints each run and the median.
#   bench/windows/startup.sh [ROUNDS] [ZIP] [DESKPROBE.exe]
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-7}
zip=${2:-$top/build-win64/qirnwosk-2.01-win64.zip}
probe_exe=${3:-${BUILD_DIR:-$top/build}/tests/win32/deskprobe.exe}
source "$top/tests/win32/winedesktop.sh"
[ -f "$zip" ] || fail "$zip is missing: scripts/windows.sh makes it"
[ -f "$probe_exe" ] || fail "$probe_exe is missing: build the tests first"

start_wine_desktop
unpack_program "$zip"
startup() { probe startup "$(winpath "$program")" "$caption"; }

startup >/dev/null || fail "the program's window did not show"
times=()
for round in $(seq "$rounds"); do
    ms=$(startup) || fail "the program's window did not show (run $round)"
    echo "run $round: $ms ms"
    times+=("$ms")
done
printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END {
    m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "median of %d: %.1f ms\n", NR, m }'
