#!/usr/bin/env bash
# What the Debian package holds and declares: exactly the program, its desktop entry, its icons,
# its manual page and its documents; a dependency for every library the program links and for
# what it only loads or reads at run time; a desktop entry that desktops accept; a changelog
# whose latest entry is this version and a manual page that names every option.
# Usage: contents.sh DEB_DIR VERSION
set -uo pipefail
deb_dir=$1 version=$2
arch=$(dpkg --print-architecture)
deb=$deb_dir/qirnwosk_${version}_${arch}.deb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faults=0
fault() { echo "FAIL: $*" >&2; faults=$((faults + 1)); }

[ -f "$deb" ] || { echo "FAIL: no package $deb" >&2; exit 1; }

for field in Package:qirnwosk Version:$version Architecture:$arch Section:education; do
    got=$(dpkg-deb -f "$deb" "${field%%:*}")
    [ "$got" = "${field#*:}" ] || fault "${field%%:*} is '$got', expected '${field#*:}'"
done

expected="./usr/bin/qirnwosk
./usr/bin/qirnwosk-kiosk
./usr/share/applications/qirnwosk.desktop
./usr/share/doc/qirnwosk/changelog.gz
./usr/share/doc/qirnwosk/copyright
./usr/share/icons/hicolor/128x128/apps/qirnwosk.png
./usr/share/icons/hicolor/256x256/apps/qirnwosk.png
./usr/share/icons/hicolor/32x32/apps/qirnwosk.png
./usr/share/icons/hicolor/64x64/apps/qirnwosk.png
./usr/share/man/man1/qirnwosk.1.gz
./usr/share/wayland-sessions/qirnwosk.desktop"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$files" = "$expected" ] || fault "the package holds:
$files
expected:
$expected"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1 } END { exit bad }' \
    || fault "files not owned by root"

dpkg-deb -x "$deb" "$work/root"
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
has_dependency() { grep -qx "$1" <<<"$depends"; }

# Each library the program links comes from a package that must be declared.
libraries=$(readelf -d "$work/root/usr/bin/qirnwosk" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$libraries" ] || fault "no linked libraries found in the program"
resolved=$(ldd "$work/root/usr/bin/qirnwosk")
for library in $libraries; do
    path=$(awk -v l="$library" '$1 == l && $2 == "=>" { print $3; exit }' <<<"$resolved")
    real=$(readlink -f "$path")
    # With the merged /usr a library may be known to dpkg under /lib or under /usr/lib.
    owner=$(dpkg -S "$path" "$real" "${real#/usr}" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] || { fault "no package owns $library ($path)"; continue; }
    has_dependency "$owner" || fault "$library comes from $owner, which is not a dependency"
done
# Loaded or read at run time, invisible to dpkg-shlibdeps.
for package in qt6-qpa-plugins fonts-liberation xkb-data libpulse0 libsndfile1 libxlsxwriter4; do
    has_dependency "$package" || fault "$package is not a dependency"
done

desktop=$work/root/usr/share/applications/qirnwosk.desktop
desktop-file-validate "$desktop" || fault "the desktop entry does not validate"
for entry in 'Type=Application' 'Name=QIRN-WOSK' 'Icon=qirnwosk' 'Exec=qirnwosk' \
    'Terminal=false' 'Categories=Education;'; do
    grep -qx "$entry" "$desktop" || fault "the desktop entry lacks '$entry'"
done
grep -qP '^Comment=\p{Cyrillic}' "$desktop" || fault "the desktop entry has no Russian comment"
# The rater forms, offered on a right click on the launcher.
grep -qx 'Actions=subordinate;peer;superior;' "$desktop" || fault "the desktop entry offers no rater forms"
for relation in subordinate peer superior; do
    grep -qx "Exec=qirnwosk --rater $relation" "$desktop" || fault "the desktop entry has no $relation form"
done

# The kiosk session: the launcher the display manager runs, and the program it starts.
session=$work/root/usr/share/wayland-sessions/qirnwosk.desktop
desktop-file-validate "$session" || fault "the session entry does not validate"
grep -qx 'Exec=qirnwosk-kiosk' "$session" || fault "the session entry does not start the kiosk"
[ -x "$work/root/usr/bin/qirnwosk-kiosk" ] || fault "the kiosk launcher is not executable"

for size in 32 64 128 256; do
    icon=$work/root/usr/share/icons/hicolor/${size}x${size}/apps/qirnwosk.png
    got=$(identify -format '%m %wx%h' "$icon" 2>/dev/null)
    [ "$got" = "PNG ${size}x${size}" ] || fault "icon ${size}x${size} is '$got'"
done

# The changelog's latest entry is this version, and the manual page names every option the
# program's own help lists.
zcat "$work/root/usr/share/doc/qirnwosk/changelog.gz" >"$work/changelog"
got=$(dpkg-parsechangelog -l "$work/changelog" --show-field Version 2>&1)
[ "$got" = "$version" ] || fault "the changelog's latest entry is '$got', the package $version"
manual=$(zcat "$work/root/usr/share/man/man1/qirnwosk.1.gz")
options=$(LC_ALL=C "$work/root/usr/bin/qirnwosk" --help | grep -oE -- '--[a-z]+' | sort -u)
[ -n "$options" ] || fault "the program's help lists no option"
for option in $options; do
    # troff writes --name as \-\-name.
    grep -qE -- "\\\\-\\\\-${option#--}([^a-z]|\$)" <<<"$manual" || fault "the manual page does not name $option"
done

[ $faults = 0 ] || exit 1
echo "PASS: package files, dependencies, desktop entry, changelog and manual page"
