#!/usr/bin/env bash
# A short test with --results under strace, which shows how the journal reaches the disk: it is
# created exclusively, readable by its owner only, and its folder synced once it exists; every
# line is written on the GUI thread and then synced (fdatasync) by another thread while the
# program idles, not only when it closes. The time from each line's write to the end of the
# sync that covers it is printed, for information.
source "$(dirname "$0")/desktop.sh"
program=$1
results=$WORK/results
mkdir "$results"
command -v strace >/dev/null || fail "strace is missing (package strace)"

start_desktop
# -y names the file behind each descriptor; one trace, each line led by the thread's id.
strace -f -qq -ttt -y -o "$WORK/trace" -e trace=openat,write,fsync,fdatasync,close \
    "$program" --results "$results" >"$WORK/out" 2>&1 &
pid=$!
PIDS+=($pid)
win=$(wait_for_window 'QIRN') || { cat "$WORK/out"; fail "no window mapped"; }
about=$(open_about "$win" 0.5) || fail "the About box did not open"
press_about_ok "$about" 0.5
enter_subject 30 0.5
xdotool key Return # leave the instruction screen
for item in $(seq 10); do
    xdotool key --delay 20 $(( item % 5 + 1 )) Return
done
for i in $(seq 100); do
    grep -q '"type":"item","item":10,' "$results"/*.jsonl 2>/dev/null && break
    sleep 0.05
done
sleep 2 # the program idles: whatever it was handed is synced by now
closed_at=$(date +%s.%N)
xdotool key alt+F4
wait_exit $pid
[ "$CODE" = 0 ] || { cat "$WORK/out"; fail "exit code $CODE on close"; }
journals=("$results"/*.jsonl)
[ ${#journals[@]} = 1 ] && [ -f "${journals[0]}" ] || fail "not one journal: $(ls -A "$results")"

/usr/bin/python3 - "$WORK/trace" "$results" "${journals[0]}" "$closed_at" <<'PYTHON' || fail "the journal's way to the disk, above"
import os, re, sys
trace, closed_at = sys.argv[1], float(sys.argv[4])
folder, journal = os.path.realpath(sys.argv[2]), os.path.realpath(sys.argv[3]) # as strace names them

# Each call whole, with the time it entered and the time it returned; a call another thread
# interrupted comes in two lines, "<unfinished ...>" and "<... name resumed>".
calls, pending, main = [], {}, None
for line in open(trace, encoding='utf-8', errors='replace'):
    m = re.match(r'(\d+) +(\d+\.\d+) (.*)$', line.rstrip('\n'))
    if not m:
        continue
    tid, at, text = int(m[1]), float(m[2]), m[3]
    main = tid if main is None else main # the program's first thread, the GUI thread
    if text.endswith('<unfinished ...>'):
        pending[tid] = (at, text[:-len('<unfinished ...>')].rstrip())
        continue
    resumed = re.match(r'<\.\.\. \w+ resumed>(.*)$', text)
    if resumed:
        entered, head = pending.pop(tid)
        calls.append((tid, entered, at, head + resumed[1]))
    else:
        calls.append((tid, at, at, text))

def on(fd_path, name):
    return [c for c in calls if re.match(rf'{name}\(\d+<{re.escape(fd_path)}>', c[3])]

problems = []
name = os.path.basename(journal)
created = [c for c in calls if c[3].startswith('openat(') and (f'"{name}"' in c[3] or f'"{journal}"' in c[3])]
if len(created) != 1:
    problems.append(f'{len(created)} opens of the journal')
else:
    flags = re.search(r'", ([A-Z_|]+), (0\d+)\) = \d+', created[0][3])
    if not flags or not {'O_CREAT', 'O_EXCL'} <= set(flags[1].split('|')) or flags[2] != '0600':
        problems.append(f'the journal is not created exclusively with mode 0600: {created[0][3]}')
    if not any(c[1] > created[0][2] and c[3].endswith(' = 0') for c in on(folder, 'fsync')):
        problems.append('the folder is not synced after the journal was created')

writes, syncs = on(journal, 'write'), on(journal, 'fdatasync')
written = sum(int(re.search(r'= (\d+)$', c[3])[1]) for c in writes)
if len(writes) < 21 or written != os.path.getsize(journal):
    problems.append(f'{len(writes)} writes of {written} bytes for a journal of {os.path.getsize(journal)}')
problems += [f'written on thread {c[0]}, not the GUI thread {main}: {c[3]}' for c in writes if c[0] != main]
problems += [f'synced on the GUI thread: {c[3]}' for c in syncs if c[0] == main]

gaps = []
for tid, entered, returned, text in writes:
    cover = next((s for s in syncs if s[1] > entered and s[2] >= returned and s[3].endswith(' = 0')), None)
    if cover is None or cover[2] > closed_at:
        problems.append(f'not synced while the program ran: {text[:90]}')
    else:
        gaps.append(cover[2] - returned)
if gaps:
    gaps.sort()
    ms = lambda q: 1000 * gaps[min(len(gaps) - 1, int(q * len(gaps)))]
    print(f'{len(writes)} writes, {len(syncs)} fdatasyncs; write to synced: p50 {ms(0.5):.2f} ms, '
          f'p99 {ms(0.99):.2f} ms, max {1000 * gaps[-1]:.2f} ms (under strace)')
for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PYTHON
echo "PASS: the journal created exclusively with mode 0600, its folder synced, every line written"\
     "on the GUI thread and synced by another thread before the close"
