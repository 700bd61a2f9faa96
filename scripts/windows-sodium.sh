#!/bin/bash
# Makes the libsodium the Windows build links: Debian's own source, the same version as the
# host's libsodium-dev, cross-built with mingw-w64 as a static library (linked into the program,
# so nothing more is shipped but its licence). Only the first run on a machine builds it (about a
# minute); later runs find it in the cache and print its folder.
#   windows-sodium.sh        prints the libsodium prefix, building it first if missing
# Environment: QIRNWOSK_JOBS (default 10) build jobs; XDG_CACHE_HOME the cache's parent.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=deps.sh
source "$top/scripts/deps.sh"
say() { echo "windows-sodium: $*" >&2; }

install_missing dpkg-dev libsodium-dev gcc-mingw-w64-x86-64-posix make autoconf automake libtool >&2

host_version=$(dpkg-query -W -f='${Version}' libsodium-dev) # e.g. 1.0.18-1+deb12u1
version=${host_version%%-*}
gcc_version=$(x86_64-w64-mingw32-gcc-posix -dumpversion)
gcc_version=${gcc_version%%-*}
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/qirnwosk
prefix=$cache_root/libsodium-$host_version-x86_64-w64-mingw32-gcc$gcc_version-static
if [ -f "$prefix/lib/libsodium.a" ] && [ -f "$prefix/include/sodium.h" ]; then
    echo "$prefix"
    exit 0
fi

# Built in a folder of its own and renamed into place at the end: an interrupted build leaves
# nothing the next run would take for finished.
mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/.build-libsodium.XXXXXX")
cleanup() {
    drop_debian_sources
    rm -rf "$work"
}
trap cleanup EXIT

say "no cached libsodium $host_version for Windows in $prefix: building it (once per machine)"

# Debian's source, through a deb-src entry beside the machine's own sources (same archive and
# suites), there only while it is fetched.
fetch_debian_sources sodium "$work" "libsodium=$host_version"
src=$(find "$work" -maxdepth 1 -type d -name 'libsodium-*' | head -n1)
[ -n "$src" ] || { say "apt-get source left no libsodium folder"; exit 1; }

# Debian's source is upstream's tree without the generated configure script, which Debian's
# own build makes with autoreconf (dh_autoreconf); so does this one.
if [ ! -x "$src/configure" ]; then
    say "generating configure (log: $work/autoreconf.log)"
    (cd "$src" && autoreconf -fi) >"$work/autoreconf.log" 2>&1 || { tail -n 20 "$work/autoreconf.log" >&2; exit 1; }
fi

# Static only; no stack protector, whose mingw runtime (libssp) would then have to be linked too.
say "configuring and building (log: $work/build.log)"
options=(--host=x86_64-w64-mingw32 --disable-shared --enable-static --disable-ssp --with-pic)
if ! (cd "$src" && CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-gcc-ar-posix \
        RANLIB=x86_64-w64-mingw32-gcc-ranlib-posix CFLAGS=-O2 \
        ./configure "${options[@]}" --prefix="$work/prefix" &&
        make -j "${QIRNWOSK_JOBS:-10}" && make install) >"$work/build.log" 2>&1; then
    tail -n 40 "$work/build.log" >&2
    exit 1
fi

# The licence travels with every program that links it.
mkdir -p "$work/prefix/share/licenses/libsodium"
cp "$src/LICENSE" "$work/prefix/share/licenses/libsodium/LICENSE.txt"
cp "$src/debian/copyright" "$work/prefix/share/licenses/libsodium/debian-copyright.txt"
cat >"$work/prefix/share/licenses/libsodium/SOURCE.txt" <<TEXT
qirnwosk.exe has libsodium $version linked in, used under the ISC licence (LICENSE.txt).

Source: the Debian source package libsodium, version $host_version, as Debian ships it
(apt-get source libsodium=$host_version; Debian's patches applied).

Built on Debian 12 with mingw-w64 gcc $gcc_version (x86_64-w64-mingw32-gcc-posix) by the program's
scripts/windows-sodium.sh: ./configure ${options[*]}, then make and make install.
TEXT

rm -rf "$prefix"
mv "$work/prefix" "$prefix"
say "done: $prefix"
echo "$prefix"
