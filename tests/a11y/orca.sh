#!/usr/bin/env bash
# A blind respondent's whole test with Debian's screen reader: the program and Orca on a private
# X desktop with their own session and accessibility buses, Orca speaking Russian through
# speech-dispatcher and espeak-ng into a sound server of the test's own with no device. What
# Orca said is read from its debug log ("SPEECH OUTPUT" lines); orcawalk.py drives the test
# with the keys alone and checks it screen by screen. $2, if given: the rater's relation, for a
# rater form.
source "$(dirname "$0")/../system/desktop.sh"
program=$1
relation=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

for tool in orca speech-dispatcher espeak-ng pulseaudio localedef; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
done

start_desktop
# The accessibility bus is started from the test's own session bus on demand and goes with it.
start_session_bus
export GSETTINGS_BACKEND=memory

# Orca speaks the language of its locale; without a Russian one it spells Cyrillic out.
speech_env=(LANG=ru_RU.UTF-8 LANGUAGE=ru)
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; then
    mkdir -p "$WORK/locale"
    localedef -i ru_RU -f UTF-8 "$WORK/locale/ru_RU.UTF-8" >/dev/null 2>&1
    [ -f "$WORK/locale/ru_RU.UTF-8/LC_CTYPE" ] || fail "cannot make the locale ru_RU.UTF-8 (package locales)"
    speech_env+=(LOCPATH="$WORK/locale")
fi

pulseaudio --daemonize=no -n --exit-idle-time=-1 --load="module-null-sink sink_name=speech" \
    --load="module-native-protocol-unix auth-anonymous=1" >/dev/null 2>&1 &
PIDS+=($!)
wait_until 5 '[ -S "$WORK/pulse/native" ]'

conf=$WORK/speech-dispatcher
mkdir -p "$conf/modules" "$WORK/speech-log"
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$conf/modules/"
cat >"$conf/speechd.conf" <<CONF
AudioOutputMethod "pulse"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "ru"
CONF
env "${speech_env[@]}" speech-dispatcher --run-single --timeout 0 --communication-method unix_socket \
    --socket-path "$WORK/speech.sock" --config-dir "$conf" --log-dir "$WORK/speech-log" \
    --pid-file "$WORK/speech.pid" >/dev/null 2>&1 &
PIDS+=($!)
wait_until 10 '[ -S "$WORK/speech.sock" ]' || fail "speech-dispatcher did not start"
export SPEECHD_ADDRESS=unix_socket:$WORK/speech.sock

env "${speech_env[@]}" /usr/bin/python3 "$here/orca-logged.py" --disable braille \
    --disable braille-monitor --debug-file="$WORK/orca.log" >"$WORK/orca.out" 2>&1 &
orca=$!
PIDS+=($orca)
wait_until 15 "grep -q 'SPEECH OUTPUT' \"\$WORK/orca.log\" 2>/dev/null" || { cat "$WORK/orca.out"; fail "Orca did not start"; }

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" ${relation:+--rater "$relation"} >"$WORK/out" 2>&1 &
pid=$!
PIDS+=($pid)
win=$(wait_for_window 'QIRN') || fail "no window mapped"
about=$(open_about "$win") || fail "the About box did not open"

/usr/bin/python3 "$here/orcawalk.py" "$WORK/orca.log" "$about" $relation
walked=$?

kill -0 $pid || fail "the program ended by itself"
xdotool key alt+F4
wait_exit $pid
[ "$CODE" = 0 ] || { cat "$WORK/out"; fail "exit code $CODE on close"; }
# Orca acts on SIGTERM only at its next event.
kill $orca 2>/dev/null; sleep 0.5; kill -9 $orca 2>/dev/null
[ -n "${QIRNWOSK_KEEP_ORCA_LOG:-}" ] && cp "$WORK/orca.log" "$QIRNWOSK_KEEP_ORCA_LOG"
if grep -q 'QTextCursor' "$WORK/out"; then
    grep 'QTextCursor' "$WORK/out" | sort | uniq -c
    fail "the program warned while Orca read it"
fi
if [ "$walked" != 0 ]; then
    fail "a screen does not speak right"
fi
echo "PASS: a whole test taken with Orca, every screen spoken"
