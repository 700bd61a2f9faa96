#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
source "$(dirname "$0")/deps.sh"

install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build_program -DQIRNWOSK_BUILD_TESTS=ON
top=$(cd "$(dirname "$0")/.." && pwd)
cd "${BUILD_DIR:-$top/build}"
ctest --output-on-failure --timeout 300 -j "$(nproc)" "$@"
