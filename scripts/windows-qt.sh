#!/bin/bash
# Makes the Qt the Windows build links: Debian's own qtbase source, the same version as the host
# Qt whose moc, rcc and uic it uses, cross-built with mingw-w64 as DLLs (Core, Gui, Widgets, the
# windows platform plugin and the windowsvista style, nothing else). DLLs, not static libraries:
# Qt is used under the LGPL 3, and a user must be able to put a Qt of their own in their place.
# The C and C++ runtime and winpthreads are linked into each DLL, so the program's zip holds no
# DLL of the compiler's. Only the first run on a machine builds it (about 6 minutes with 10
# jobs); later runs find it in the cache and print its folder.
#   windows-qt.sh            prints the Qt prefix, building it first if missing
# Environment: QIRNWOSK_JOBS (default 10) build jobs; XDG_CACHE_HOME the cache's parent.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=deps.sh
source "$top/scripts/deps.sh"
say() { echo "windows-qt: $*" >&2; }

install_missing dpkg-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix cmake ninja-build >&2

host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools) # e.g. 6.4.2+dfsg-10
qt_version=${host_version%%+*}
qt_version=${qt_version%%-*}
gcc_version=$(x86_64-w64-mingw32-gcc-posix -dumpversion)
gcc_version=${gcc_version%%-*}
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/qirnwosk
prefix=$cache_root/qt-$qt_version-x86_64-w64-mingw32-gcc$gcc_version-shared
if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
    echo "$prefix"
    exit 0
fi

# Everything happens in a folder of its own and the prefix is renamed into place at the very end:
# an interrupted build leaves no half-made Qt where the next run would take it for finished.
mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/.build-$qt_version.XXXXXX")
cleanup() {
    drop_debian_sources
    rm -rf "$work"
}
trap cleanup EXIT
started=$(date +%s)
stage() { say "[$(($(date +%s) - started)) s] $*"; }

stage "no cached Qt $qt_version for Windows in $prefix: building it (once per machine)"

# 1. Debian's source of the host's Qt, through a deb-src entry beside the machine's own sources
# (same archive and suites), there only while it is fetched.
stage "fetching the source of qt6-base $host_version"
fetch_debian_sources qt "$work" "qt6-base=$host_version"
src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
[ -n "$src" ] || { say "apt-get source left no qt6-base folder"; exit 1; }

# 2. Configure. The Debian source lacks the wintab headers (tablet input off); desktop OpenGL
# would still be loaded dynamically with the feature off, so OpenGL is refused at its input;
# the bundled zlib, PCRE2, HarfBuzz, libpng, FreeType and double-conversion are built in. The
# program's images are PNG and BMP, which QtGui reads itself: no image format plugins.
# Each DLL is linked with -static, which puts libgcc, libstdc++ and winpthreads inside it (Qt's
# static_runtime feature does this for static builds only). Qt 6.4's Gui DLL does not export
# the DirectWrite 3 font database its windows plugin links: that font database (not the
# default one, which is GDI's) is left out.
stage "configuring (log: $work/configure.log)"
features_off=(sql network dbus vulkan printsupport concurrent xml zstd testlib qmake
              androiddeployqt tabletevent direct2d directwrite3 jpeg gif ico
              system_zlib system_pcre2 system_harfbuzz system_png system_jpeg system_freetype
              system_doubleconversion)
# The options as the source text in the zip repeats them; the paths are added below.
options=(-G Ninja -DCMAKE_BUILD_TYPE=Release
         -DBUILD_SHARED_LIBS=ON
         -DCMAKE_SHARED_LINKER_FLAGS=-static -DCMAKE_MODULE_LINKER_FLAGS=-static
         -DCMAKE_EXE_LINKER_FLAGS=-static
         -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
         -DINPUT_opengl=no)
for feature in "${features_off[@]}"; do options+=("-DFEATURE_$feature=OFF"); done
if ! cmake -S "$src" -B "$work/build" "${options[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$work/prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        >"$work/configure.log" 2>&1; then
    tail -n 40 "$work/configure.log" >&2
    exit 1
fi

# 3. Build, with a progress line every 5 % of ninja's steps.
jobs=${QIRNWOSK_JOBS:-10}
stage "building with $jobs jobs (log: $work/build.log)"
if ! NINJA_STATUS='@@ %f %t ' ninja -C "$work/build" -j "$jobs" 2>&1 | tee "$work/build.log" |
        awk -v t0="$started" '
            /^@@ / { pct = int($2 * 100 / $3); if (pct >= next_pct) {
                       printf "windows-qt: [%d s] built %d of %d steps (%d %%)\n", systime() - t0, $2, $3, pct > "/dev/stderr"
                       next_pct = pct - pct % 5 + 5 } }'; then
    grep -A20 'FAILED' "$work/build.log" | head -n 60 >&2 || tail -n 40 "$work/build.log" >&2
    exit 1
fi

stage "installing"
cmake --install "$work/build" >"$work/install.log" 2>&1 || { tail -n 20 "$work/install.log" >&2; exit 1; }
# The licence texts travel with every program that links this Qt.
mkdir -p "$work/prefix/share/licenses/qtbase"
cp -r "$src/LICENSES/." "$work/prefix/share/licenses/qtbase/"
cp "$src/debian/copyright" "$work/prefix/share/licenses/qtbase/debian-copyright"
# Shipped as they are: the symbols only the linker needs go.
find "$work/prefix/bin" "$work/prefix/plugins" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
# Where these DLLs come from and how to make others in their place.
configured=$(echo "${options[*]}" | fold -s -w 84 | sed 's/ *$//; s/^/        /')
cat >"$work/prefix/share/licenses/qtbase/SOURCE.txt" <<TEXT
The Qt DLLs beside qirnwosk.exe (Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, platforms\qwindows.dll,
styles\qwindowsvistastyle.dll) are Qt $qt_version, used under the GNU Lesser General Public
License version 3 (LGPL-3.0-only.txt; GPL-3.0-only.txt is the GPL it refers to).

Source: the Debian source package qt6-base, version $host_version, as Debian ships it
(apt-get source qt6-base=$host_version; Debian's patches applied).

Built on Debian 12 with mingw-w64 gcc $gcc_version (x86_64-w64-mingw32-g++-posix) by the program's
scripts/windows-qt.sh, configured with
    cmake -S qt6-base-$qt_version -B build
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
$configured
then built with ninja and installed with cmake --install.

You may replace these DLLs with your own build of Qt $qt_version (the same source, modified or
not, or another compatible 6.x build for mingw-w64 x86_64 with the C++ runtime linked in):
put your Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll and plugins in their place.
TEXT

rm -rf "$prefix"
mv "$work/prefix" "$prefix"
stage "done: $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
