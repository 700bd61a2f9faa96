#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
source "$(dirname "$0")/deps.sh"

install_missing "${BUILD_PACKAGES[@]}"
build_program -DQIRNWOSK_BUILD_TESTS=OFF
top=$(cd "$(dirname "$0")/.." && pwd)
program=${BUILD_DIR:-$top/build}/qirnwosk

# The report, the help and the version show no window.
windowless=0
for argument in "$@"; do
    case $argument in --report | --report=* | -h | --help | -v | --version) windowless=1 ;; esac
done
if [ "$windowless" = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    install_missing xvfb xauth
    echo "No display: starting QIRN-WOSK on a virtual display (xvfb-run)."
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$program" "$@"
fi
exec "$program" "$@"
