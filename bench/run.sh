#!/usr/bin/env bash
# Runs every benchmark in one go and prints a table: start-up and peak memory of the program
# against the bare Qt Widgets baseline (interleaved runs on a private desktop), the step latency
# inside the process (also with the record of --results kept on the disk, and the time each of
# its lines takes to be synced), the timing fidelity of the recorded item times, and the report
# of 10,000 finished tests on 4 processors.
#
#   bench/run.sh [--no-build] [--rounds N] [--memory-rounds N] [--no-steps] [--program PATH]
#                [BUILD_DIR]
#
# BUILD_DIR defaults to build/ (or $BUILD_DIR). It is configured and built unless --no-build.
# --program measures another build of the program against the same baseline. Figures inform;
# the script fails only when it cannot run at all. --no-steps leaves out the in-process step and
# timing runs (start-up and memory only). BENCH_KEEP=DIR keeps the raw figures.
set -uo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
do_build=1
rounds=15
memory_rounds=3
program=
steps=1
while [ $# -gt 0 ]; do
    case $1 in
    --no-build) do_build=0 ;;
    --rounds) rounds=$2; shift ;;
    --memory-rounds) memory_rounds=$2; shift ;;
    --program) program=$2; shift ;;
    --no-steps) steps=0 ;;
    -h | --help) sed -n '2,12p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) build=$1 ;;
    esac
    shift
done
build=$(mkdir -p "$build" && cd "$build" && pwd)

if [ "$do_build" = 1 ]; then
    source "$top/scripts/deps.sh"
    install_missing "${BUILD_PACKAGES[@]}" xvfb xauth x11-utils openbox pulseaudio libxdamage-dev libxtst-dev \
        || exit 1
    cmake -S "$top" -B "$build" -G Ninja -DQIRNWOSK_BUILD_BENCH=ON >/dev/null || exit 1
    cmake --build "$build" --target qirnwosk qirnwosk_baseline qirnwosk_xwatch \
        bench_steplatency bench_timing bench_report || exit 1
fi
program=${program:-$build/qirnwosk}
baseline=$build/bench/qirnwosk_baseline
xwatch=$build/bench/qirnwosk_xwatch
for f in "$program" "$baseline" "$xwatch" "$build/bench/bench_steplatency" "$build/bench/bench_timing" \
    "$build/bench/bench_report"; do
    [ -x "$f" ] || { echo "missing $f (build first, or drop --no-build)" >&2; exit 1; }
done

# A private desktop: Xvfb with openbox (the program's own desktop class) and a PulseAudio
# server with a null sink, so that the start sound really opens an output as on a workstation.
fail() { echo "$*" >&2; exit 1; }
source "$top/scripts/privatedesktop.sh"
export QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
start_desktop
sound=none
if command -v pulseaudio >/dev/null; then
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --load="module-null-sink sink_name=bench" \
        --load="module-native-protocol-unix auth-anonymous=1" >"$WORK/pulse.log" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 100); do [ -S "$WORK/pulse/native" ] && { sound=null-sink; break; }; sleep 0.05; done
fi

# median FILE COLUMN: the median of key COLUMN over the lines of FILE
median() {
    sed -n "s/.*\b$2=\([-0-9.]*\).*/\1/p" "$1" | sort -g | awk '{v[NR] = $1} END {
        if (NR == 0) { print "nan"; exit }
        print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "nan" }'; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v != "nan" && v <= t) ? "met" : "MISSED" }'; }

# One launch of each, discarded: the first run of a binary reads it from disk.
"$xwatch" -- "$baseline" >/dev/null
"$xwatch" -- "$program" >/dev/null

echo "start-up: $rounds interleaved rounds" >&2
: >"$WORK/start-base"
: >"$WORK/start-prog"
for i in $(seq "$rounds"); do
    if [ $((i % 2)) = 1 ]; then
        "$xwatch" -- "$baseline" >>"$WORK/start-base"
        "$xwatch" -- "$program" >>"$WORK/start-prog"
    else
        "$xwatch" -- "$program" >>"$WORK/start-prog"
        "$xwatch" -- "$baseline" >>"$WORK/start-base"
    fi
done

echo "memory: $memory_rounds interleaved whole tests" >&2
: >"$WORK/mem-base"
: >"$WORK/mem-prog"
for i in $(seq "$memory_rounds"); do
    "$xwatch" --whole-test -- "$baseline" >>"$WORK/mem-base"
    "$xwatch" --whole-test --check-finish -- "$program" >>"$WORK/mem-prog"
done
finished=$(grep -c 'finished=1' "$WORK/mem-prog")

: >"$WORK/steps"
: >"$WORK/steps-results"
: >"$WORK/timing"
: >"$WORK/report"
if [ "$steps" = 1 ]; then
    echo "step latency and timing fidelity in the process" >&2
    "$build/bench/bench_steplatency" >"$WORK/steps" 2>"$WORK/steps.err" || cat "$WORK/steps.err" >&2
    "$build/bench/bench_timing" >"$WORK/timing" 2>"$WORK/timing.err" || cat "$WORK/timing.err" >&2
    # The record goes to the build folder's disk, not to $WORK, which may be a tmpfs.
    records=$(mktemp -d "$build/bench-records.XXXXXX")
    mkdir "$records/journals"
    echo "step latency with the record kept in $records, clear and sealed, and the report of 10,000 tests on 4 processors" >&2
    "$program" --new-key "$records/key" >/dev/null || echo "no key pair made for the sealed record" >&2
    "$build/bench/bench_steplatency" --results "$records/journals" --recipient "$records/key.pub" 5 \
        >"$WORK/steps-results" 2>"$WORK/steps.err" || cat "$WORK/steps.err" >&2
    cpus=$(($(nproc) < 4 ? $(nproc) : 4))
    QT_QPA_PLATFORM=offscreen taskset -c "0-$((cpus - 1))" "$build/bench/bench_report" "$records/report" 10000 \
        >"$WORK/report" 2>"$WORK/report.err" || cat "$WORK/report.err" >&2
    rm -rf "$records"
fi

map_b=$(median "$WORK/start-base" map_ms)
map_p=$(median "$WORK/start-prog" map_ms)
paint_b=$(median "$WORK/start-base" paint_ms)
paint_p=$(median "$WORK/start-prog" paint_ms)
hwm_b=$(awk -v k="$(median "$WORK/mem-base" hwm_kib)" 'BEGIN { printf "%.1f", k / 1024 }')
hwm_p=$(awk -v k="$(median "$WORK/mem-prog" hwm_kib)" 'BEGIN { printf "%.1f", k / 1024 }')
val() { sed -n "s/.*\b$2=\([-0-9.a-z,]*\).*/\1/p" "$1" | head -n 1; }
p50=$(val "$WORK/steps" program_p50_ms)
p99=$(val "$WORK/steps" program_p99_ms)
fp50=$(val "$WORK/steps" floor_p50_ms)
fp99=$(val "$WORK/steps" floor_p99_ms)
dp50=$(val "$WORK/steps" digit_p50_ms)
dp99=$(val "$WORK/steps" digit_p99_ms)
err=$(val "$WORK/timing" max_abs_error_ms)
ferr=$(val "$WORK/timing" floor_max_abs_error_ms)
sd=$(val "$WORK/timing" error_sd_ms)
fsd=$(val "$WORK/timing" floor_error_sd_ms)
serr=$(val "$WORK/timing" max_abs_error_vs_sent_ms)
fserr=$(val "$WORK/timing" floor_max_abs_error_vs_sent_ms)
rp50=$(val "$WORK/steps-results" program_p50_ms)
rp99=$(val "$WORK/steps-results" program_p99_ms)
sp50=$(val "$WORK/steps-results" synced_p50_ms)
sp99=$(val "$WORK/steps-results" synced_p99_ms)
xp50=$(val "$WORK/steps-results" sealed_p50_ms)
xp99=$(val "$WORK/steps-results" sealed_p99_ms)
xdiff=$(awk -v a="$xp50" -v b="$rp50" 'BEGIN { if (a == "" || b == "") print ""; else printf "%.3f", a - b }')
report_s=$(val "$WORK/report" read_write_s)
report_rss=$(val "$WORK/report" peak_rss_mib)
lat=$(val "$WORK/timing" dispatch_p99_ms)
flat=$(val "$WORK/timing" floor_dispatch_p99_ms)
items=$(val "$WORK/timing" items)
truns=$(val "$WORK/timing" runs)
per_run=$(( ${items:-0} / ${truns:-1} ))

echo
echo "QIRN-WOSK benchmarks, $(date -u +%Y-%m-%d), $(nproc) CPUs, Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6)," \
    "Xvfb + openbox, sound: $sound"
echo
row() { printf '| %-46s | %8s | %8s | %6s | %-9s | %-6s |\n' "$@"; }
row "Figure" "Program" "Baseline" "Ratio" "Target" "Result"
printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..48})" "$(printf -- '-%.0s' {1..10})" \
    "$(printf -- '-%.0s' {1..10})" "$(printf -- '-%.0s' {1..8})" "$(printf -- '-%.0s' {1..11})" "$(printf -- '-%.0s' {1..8})"
r=$(ratio "$map_p" "$map_b")
row "Start-up, exec to window mapped (median, ms)" "$map_p" "$map_b" "$r" "<= 1.15 x" "$(verdict "$r" 1.15)"
r=$(ratio "$paint_p" "$paint_b")
row "Start-up, exec to first paint (median, ms)" "$paint_p" "$paint_b" "$r" "<= 1.15 x" "$(verdict "$r" 1.15)"
r=$(ratio "$hwm_p" "$hwm_b")
row "Peak RSS over a whole test (median, MiB)" "$hwm_p" "$hwm_b" "$r" "<= 1.2 x" "$(verdict "$r" 1.2)"
if [ "$steps" = 1 ]; then
    row "Step, Return to next item painted, p50 (ms)" "$p50" "$fp50" "$(ratio "$p50" "$fp50")" "<= 2 ms" "$(verdict "$p50" 2)"
    row "Step, Return to next item painted, p99 (ms)" "$p99" "$fp99" "$(ratio "$p99" "$fp99")" "<= 8 ms" "$(verdict "$p99" 8)"
    row "Step with --results, p50 (ms)" "$rp50" "$p50" "$(ratio "$rp50" "$p50")" "<= 2 ms" "$(verdict "$rp50" 2)"
    row "Step with --results, p99 (ms)" "$rp99" "$p99" "$(ratio "$rp99" "$p99")" "<= 8 ms" "$(verdict "$rp99" 8)"
    row "Step with a sealed record, p50 (ms)" "$xp50" "$rp50" "+$xdiff" "<= +1 ms" \
        "$(verdict "$(awk -v d="$xdiff" 'BEGIN { print (d < 0 ? 0 : d) }')" 1)"
    row "Step with a sealed record, p99 (ms)" "$xp99" "$rp99" "$(ratio "$xp99" "$rp99")" "<= 8 ms" "$(verdict "$xp99" 8)"
    row "Answer to its line synced, p50 (ms)" "$sp50" "" "" "" ""
    row "Answer to its line synced, p99 (ms)" "$sp99" "" "" "" ""
    row "Report of 10,000 tests on 4 CPUs, every output (s)" "$report_s" "" "" "<= 30 s" "$(verdict "$report_s" 30)"
    row "Report of 10,000 tests, peak RSS (MiB)" "$report_rss" "" "" "<= 1024" "$(verdict "$report_rss" 1024)"
    row "Answer, digit to point painted, p50 (ms)" "$dp50" "" "" "" ""
    row "Answer, digit to point painted, p99 (ms)" "$dp99" "" "" "" ""
    row "Item time error vs key stamps, largest (ms)" "$err" "$ferr" "" "<= 1 ms" "$(verdict "$err" 1)"
    row "Item time error vs key stamps, SD (ms)" "$sd" "$fsd" "" "" ""
    row "Item time error vs true interval, largest (ms)" "$serr" "$fserr" "" "" ""
    row "Key sent to key in the window, p99 (ms)" "$lat" "$flat" "" "" ""
fi
echo
echo "Baseline: a bare Qt Widgets window of the same size (start-up, memory); for steps and item"
echo "times, the same key path into a bare window (the floor). Start-up: $rounds interleaved rounds;"
echo "memory: $memory_rounds interleaved whole tests, $finished of $memory_rounds reached the thank-you"
echo "screen; steps: $(val "$WORK/steps" runs) runs of 87 items each way; item times: ${truns:-0}" \
    "runs of $per_run items each way, largest error of each run:" \
    "$(val "$WORK/timing" run_maxima_ms) ms (floor $(val "$WORK/timing" floor_run_maxima_ms) ms)."
[ -n "${BENCH_KEEP:-}" ] && cp -r "$WORK" "$BENCH_KEEP"
exit 0
