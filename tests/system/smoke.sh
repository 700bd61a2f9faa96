#!/usr/bin/env bash
# The program starts on a desktop, maps its window with the full caption, and ends with exit
# code 0 when asked to (Esc on the empty start screen is the Exit action).
source "$(dirname "$0")/desktop.sh"
program=$1

start_desktop
start_program "$program"
pid=$PID win=$WIN

name=$(window_name "$win")
[ "$name" = "QIRN.WOSK - Методика оценки управленческих навыков" ] || fail "caption is '$name'"

xdotool windowactivate --sync "$win" key Escape
wait_exit $pid
[ "$CODE" = 0 ] || { cat "$WORK/out"; fail "exit code $CODE after Esc"; }
echo "PASS: window '$name' mapped, ended with 0"
