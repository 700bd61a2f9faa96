#!/bin/bash
# Builds the program for 64-bit Windows and packs it: build-win64/qirnwosk-2.01-win64.zip and,
# from the same install tree, the installer build-win64/qirnwosk-2.01-win64.msi. The Qt DLLs it
# ships and the libsodium and libxlsxwriter it links are cross-built once per machine by
# windows-qt.sh (about 5 minutes with 10 jobs), windows-sodium.sh (about a minute) and
# windows-xlsxwriter.sh (seconds), cached under ~/.cache/qirnwosk.
#   windows.sh               (WINDOWS_BUILD_DIR: the build folder, default build-win64/)
# Prints the zip's path (the MSI is beside it).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${WINDOWS_BUILD_DIR:-$top/build-win64}

qt=$(bash "$top/scripts/windows-qt.sh")
echo "windows: Qt for Windows in $qt" >&2
sodium=$(bash "$top/scripts/windows-sodium.sh")
echo "windows: libsodium for Windows in $sodium" >&2
xlsxwriter=$(bash "$top/scripts/windows-xlsxwriter.sh")
echo "windows: libxlsxwriter for Windows in $xlsxwriter" >&2

# A build folder made with another Qt (an older cache) keeps that Qt's paths in its cache.
fresh=()
if [ -f "$build/CMakeCache.txt" ] && ! grep -qF "Qt6_DIR:PATH=$qt/" "$build/CMakeCache.txt"; then
    fresh=(--fresh)
fi
cmake "${fresh[@]}" -S "$top" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" \
    -DCMAKE_PREFIX_PATH="$qt;$sodium;$xlsxwriter" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release \
    -DQIRNWOSK_BUILD_TESTS=OFF -DQIRNWOSK_BUILD_BENCH=OFF >&2
cmake --build "$build" --parallel "${QIRNWOSK_JOBS:-10}" >&2
(cd "$build" && cpack -G ZIP >&2)
tree=$build/install-tree
rm -rf "$tree"
cmake --install "$build" --prefix "$tree" --strip >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
bash "$top/scripts/windows-msi.sh" "$tree" "$version" "$build/qirnwosk-$version-win64.msi" >&2
echo "$build/qirnwosk-$version-win64.zip"
