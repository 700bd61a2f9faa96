#!/bin/bash
# Makes the libxlsxwriter the Windows build links, with the zlib it needs: Debian's own sources,
# the same versions as the host's libxlsxwriter-dev and zlib1g-dev, cross-built with mingw-w64
# as static libraries (linked into the program, so nothing more is shipped but their licences).
# Only the first run on a machine builds them (well under a minute); later runs find them in the
# cache and print their folder.
#   windows-xlsxwriter.sh    prints the prefix, building it first if missing
# Environment: QIRNWOSK_JOBS (default 10) build jobs; XDG_CACHE_HOME the cache's parent.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=deps.sh
source "$top/scripts/deps.sh"
say() { echo "windows-xlsxwriter: $*" >&2; }

install_missing dpkg-dev libxlsxwriter-dev zlib1g-dev gcc-mingw-w64-x86-64-posix cmake ninja-build make >&2

xlsx_version=$(dpkg-query -W -f='${Version}' libxlsxwriter-dev) # e.g. 1.1.4-2+b1
xlsx_source=${xlsx_version%+b*} # a binary rebuild has the source's version without "+bN"
zlib_version=$(dpkg-query -W -f='${Version}' zlib1g-dev) # e.g. 1:1.2.13.dfsg-1
gcc_version=$(x86_64-w64-mingw32-gcc-posix -dumpversion)
gcc_version=${gcc_version%%-*}
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/qirnwosk
prefix=$cache_root/libxlsxwriter-$xlsx_source-zlib-${zlib_version#*:}-x86_64-w64-mingw32-gcc$gcc_version-static
if [ -f "$prefix/lib/libxlsxwriter.a" ] && [ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/include/xlsxwriter.h" ]; then
    echo "$prefix"
    exit 0
fi

# Built in a folder of its own and renamed into place at the end: an interrupted build leaves
# nothing the next run would take for finished.
mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/.build-xlsxwriter.XXXXXX")
cleanup() {
    drop_debian_sources
    rm -rf "$work"
}
trap cleanup EXIT

say "no cached libxlsxwriter $xlsx_source for Windows in $prefix: building it (once per machine)"

# Debian's sources, through a deb-src entry beside the machine's own sources (same archive and
# suites), there only while they are fetched.
fetch_debian_sources xlsxwriter "$work" "libxlsxwriter=$xlsx_source" "zlib=$zlib_version"
xlsx_src=$(find "$work" -maxdepth 1 -type d -name 'libxlsxwriter-*' | head -n1)
zlib_src=$(find "$work" -maxdepth 1 -type d -name 'zlib-*' | head -n1)
[ -n "$xlsx_src" ] && [ -n "$zlib_src" ] || { say "apt-get source left no libxlsxwriter or zlib folder"; exit 1; }
jobs=${QIRNWOSK_JOBS:-10}
tools=(CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-gcc-ar-posix RANLIB=x86_64-w64-mingw32-gcc-ranlib-posix)

# zlib: the static library, by its own configure script for the mingw target.
say "building zlib (log: $work/zlib.log)"
if ! (cd "$zlib_src" && env CHOST=x86_64-w64-mingw32 "${tools[@]}" CFLAGS=-O2 ./configure --static --prefix="$work/prefix" &&
        make -j "$jobs" libz.a && make install) >"$work/zlib.log" 2>&1; then
    tail -n 40 "$work/zlib.log" >&2
    exit 1
fi

# libxlsxwriter: static, with the minizip and tmpfileplus it carries, against that zlib.
say "building libxlsxwriter (log: $work/xlsxwriter.log)"
options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
         -DUSE_SYSTEM_MINIZIP=OFF -DUSE_STANDARD_TMPFILE=OFF)
if ! (cmake -S "$xlsx_src" -B "$work/xlsx-build" "${options[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" -DCMAKE_PREFIX_PATH="$work/prefix" \
        -DZLIB_ROOT="$work/prefix" -DCMAKE_INSTALL_PREFIX="$work/prefix" &&
        cmake --build "$work/xlsx-build" --parallel "$jobs" &&
        cmake --install "$work/xlsx-build") >"$work/xlsxwriter.log" 2>&1; then
    tail -n 40 "$work/xlsxwriter.log" >&2
    exit 1
fi
[ -f "$work/prefix/lib/libxlsxwriter.a" ] || { say "no libxlsxwriter.a was installed"; exit 1; }

# The licences travel with every program that links them.
licenses=$work/prefix/share/licenses
mkdir -p "$licenses/libxlsxwriter" "$licenses/zlib"
cp "$xlsx_src/License.txt" "$licenses/libxlsxwriter/License.txt"
cp "$xlsx_src/debian/copyright" "$licenses/libxlsxwriter/debian-copyright.txt"
cp "$zlib_src/debian/copyright" "$licenses/zlib/debian-copyright.txt"
[ -f "$zlib_src/LICENSE" ] && cp "$zlib_src/LICENSE" "$licenses/zlib/LICENSE.txt"
cat >"$licenses/libxlsxwriter/SOURCE.txt" <<TEXT
qirnwosk.exe has libxlsxwriter ${xlsx_source%-*} linked in, used under the BSD 2-clause licence
(License.txt), with the parts it carries under their own terms (debian-copyright.txt: minizip
under the zlib licence, tmpfileplus under the MPL 2.0, md5 in the public domain), and zlib under
the zlib licence (../zlib).

Sources: the Debian source packages libxlsxwriter $xlsx_source and zlib $zlib_version, as
Debian ships them (apt-get source libxlsxwriter=$xlsx_source zlib=$zlib_version; Debian's patches
applied).

Built on Debian 12 with mingw-w64 gcc $gcc_version (x86_64-w64-mingw32-gcc-posix) by the program's
scripts/windows-xlsxwriter.sh: zlib with ./configure --static (CHOST=x86_64-w64-mingw32); libxlsxwriter with
cmake ${options[*]}.
TEXT

rm -rf "$prefix"
mv "$work/prefix" "$prefix"
say "done: $prefix"
echo "$prefix"
