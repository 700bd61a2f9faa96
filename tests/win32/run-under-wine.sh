#!/bin/bash
# Runs a Windows test program under wine, in a throw-away prefix on a private X server, and
# exits with the program's own exit code.
#   run-under-wine.sh PROGRAM.exe [ARGS...]
set -u
source "$(dirname "$0")/winedesktop.sh"

program=$1
shift
[ -f "$program" ] || fail "$program was not built: install g++-mingw-w64-x86-64 and configure again"
start_wine_desktop
wine "$program" "$@"
