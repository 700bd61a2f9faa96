#!/bin/bash
# What the Windows zip holds: the program, the Qt DLLs it runs with, the report's fonts and the
# operator's guide, their licence and source texts, and no DLL beyond those every Windows 10/11
# has: whatever the program or a DLL of the zip imports must be beside the program, where Windows
# looks first, or in this list.
#   package.sh ZIP
set -u
zip=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$zip" ] || fail "$zip is missing: scripts/windows.sh makes it"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work" || fail "cannot unpack $zip"
top=$work/$(basename "$zip" .zip)
[ -f "$top/qirnwosk.exe" ] || fail "no qirnwosk.exe at the top of the zip's folder"
for licence in qirnwosk.txt qt/LGPL-3.0-only.txt qt/GPL-3.0-only.txt qt/debian-copyright qt/SOURCE.txt \
    libsodium/LICENSE.txt libsodium/debian-copyright.txt libsodium/SOURCE.txt \
    fonts-liberation/debian-copyright fonts-liberation/GPL-2.txt fonts-liberation/SOURCE.txt; do
    [ -s "$top/licenses/$licence" ] || fail "licence text missing: licenses/$licence"
done
# The report's faces and the operator's guide, opened with a double click: HTML in UTF-8.
for face in LiberationSans-Regular LiberationSans-Bold; do
    cmp -s "$top/fonts/$face.ttf" "/usr/share/fonts/truetype/liberation/$face.ttf" || fail "fonts/$face.ttf is not Debian's"
done
grep -q '<meta charset="utf-8">' "$top/guide-ru.html" || fail "no guide-ru.html in UTF-8 at the top of the zip's folder"
# Loaded by name at run time, so no import table names them.
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll; do
    [ -f "$top/$plugin" ] || fail "Qt plugin missing: $plugin"
done

system=(advapi32 authz comdlg32 d3d9 d3d11 dwmapi dwrite dxgi gdi32 imm32 kernel32 msvcrt
        mpr netapi32 ole32 oleaut32 setupapi shcore shell32 shlwapi user32 userenv uxtheme version
        winmm ws2_32 wtsapi32)
system_dlls=" ${system[*]} "
shipped=" $(find "$top" -maxdepth 1 -iname '*.dll' -printf '%f\n' | tr 'A-Z' 'a-z' | sed 's/\.dll$//' | tr '\n' ' ') "
missing=()
while IFS= read -r binary; do
    while read -r dll; do
        name=$(echo "${dll%.dll}" | tr 'A-Z' 'a-z')
        case $name in api-ms-win-*) continue ;; esac # the API sets of Windows 8 and later
        [[ $system_dlls == *" $name "* || $shipped == *" $name "* ]] || missing+=("$(basename "$binary"): $dll")
    done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$top" -iname '*.exe' -o -iname '*.dll')
[ ${#missing[@]} -eq 0 ] || fail "imports neither in the zip nor part of Windows: ${missing[*]}"
echo "PASS: $(basename "$zip"): $(du -k "$zip" | cut -f1) KiB, imports only its own and Windows' DLLs"
