#!/usr/bin/env bash
# Builds the Debian package from the build tree's install rules into a folder of its own.
# Usage: build-deb.sh CPACK CPackConfig.cmake OUT_DIR
set -euo pipefail
cpack=$1 config=$2 out=$3
rm -rf "$out"
"$cpack" -G DEB --config "$config" -B "$out"
debs=("$out"/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: expected one .deb in $out" >&2; exit 1; }
echo "PASS: built ${debs[0]}"
