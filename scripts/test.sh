#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
source "$(dirname "$0")/deps.sh"

install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
top=$(cd "$(dirname "$0")/.." && pwd)
# The Windows program for the wine tests; the first run on a machine cross-builds Qt (printing
# its progress) and caches it.
zip=$(bash "$top/scripts/windows.sh")
build_program -DQIRNWOSK_BUILD_TESTS=ON -DQIRNWOSK_WINDOWS_ZIP="$zip"
cd "${BUILD_DIR:-$top/build}"
ctest --output-on-failure --timeout 300 -j "$(nproc)" "$@"
