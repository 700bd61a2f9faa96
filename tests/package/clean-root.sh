#!/usr/bin/env bash
# The package on a clean Debian 12: a minimal root bootstrapped from the mirror, the package
# installed into it with apt (so its declared dependencies alone must bring in everything), and
# the installed program started from its desktop entry's Exec line inside that root, on a
# private X desktop. It must show its window, switch the keyboard layout with the root's XKB
# rules, and end with code 0 on Esc, giving the layout back.
# Usage: clean-root.sh DEB_DIR ROOT_DIR   (ROOT_DIR is made afresh and removed at the end)
# QIRNWOSK_DEBIAN_MIRROR chooses the mirror (default http://deb.debian.org/debian).
source "$(dirname "$0")/../system/desktop.sh"
deb=$(ls "$1"/qirnwosk_*.deb 2>/dev/null | head -n 1)
root=$2
mirror=${QIRNWOSK_DEBIAN_MIRROR:-http://deb.debian.org/debian}

[ -f "$deb" ] || fail "no package in $1"
if [ "$(id -u)" != 0 ] || ! command -v debootstrap >/dev/null; then
    echo "SKIP: a clean root needs root and debootstrap"
    exit 77
fi
trap 'cleanup; rm -rf "$root"' EXIT

rm -rf "$root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$WORK/debootstrap.log" 2>&1 \
    || { tail -n 20 "$WORK/debootstrap.log"; fail "debootstrap from $mirror failed"; }
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

cp "$deb" "$root/tmp/"
in_root DEBIAN_FRONTEND=noninteractive sh -c \
    "apt-get update -qq && apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb")" \
    >"$WORK/apt.log" 2>&1 || { tail -n 20 "$WORK/apt.log"; fail "the package does not install"; }
in_root dpkg-query -W -f='${Status}' qirnwosk | grep -q 'install ok installed' \
    || fail "the package is not installed"

# The layouts name these faces; the root must resolve them to metric-compatible fonts.
for face in 'Arial:Liberation Sans' 'Times New Roman:Liberation Serif' 'Courier New:Liberation Mono'; do
    got=$(in_root fc-match -f '%{family[0]}' "${face%%:*}:lang=ru")
    [ "$got" = "${face#*:}" ] || fail "${face%%:*} resolves to '$got' in the clean root"
done

entry=$root/usr/share/applications/qirnwosk.desktop
[ -f "$entry" ] || fail "no desktop entry installed"
icon=$(sed -n 's/^Icon=//p' "$entry")
ls "$root"/usr/share/icons/hicolor/*/apps/"$icon".png >/dev/null 2>&1 \
    || fail "the entry's icon '$icon' is not in the hicolor theme"
# Exec with its field codes dropped, as a desktop launches it with no files.
command=$(sed -n 's/^Exec=//p' "$entry" | sed 's/ *%[fFuUik]//g')
[ -n "$command" ] || fail "the desktop entry has no Exec line"

start_desktop
mkdir -p -m 700 "$root/tmp/home" "$root/tmp/run"
# The X server's abstract socket reaches into the root without any mount.
in_root DISPLAY="$DISPLAY" HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/run LANG=C.UTF-8 \
    sh -c "exec $command" >"$WORK/out" 2>&1 &
pid=$!
PIDS+=($pid)
win=$(wait_for_window 'QIRN') || { cat "$WORK/out"; fail "the installed program showed no window"; }
[ "$(window_name "$win")" = "QIRN.WOSK - Методика оценки управленческих навыков" ] \
    || fail "window title '$(window_name "$win")'"
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
xprop -id "$win" WM_CLASS | grep -q "\"$class\"$" || fail "WM_CLASS does not match StartupWMClass '$class'"
about=$(open_about "$win") || fail "the About box did not open"
press_about_ok "$about"
setxkbmap -query | grep -q '^layout: *us,ru$' || fail "the Russian layout was not added: $(setxkbmap -query)"

xdotool key Escape
wait_exit $pid
[ "$CODE" = 0 ] || { cat "$WORK/out"; fail "exit code $CODE on Esc"; }
setxkbmap -query | grep -q '^layout: *us$' || fail "the layout was not given back: $(setxkbmap -query)"
echo "PASS: installed on a clean Debian 12, started from its desktop entry, ended on Esc"
