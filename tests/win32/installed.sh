#!/bin/bash
# The Windows program as an operator gets it from the MSI, under wine: an older build installed
# silently with a results folder, replaced by this one (the folder setting kept); the Start-menu
# shortcuts and a start from one; a whole test from the installed copy, whose journal is the
# user's alone; the report, --help and a refusal from cmd with redirected output, from a
# pseudo-terminal and with no console at all (a message box); the report's PDF against the
# Linux program's from the same journal; and the uninstall, which leaves the records.
#   installed.sh MSI DESKPROBE.exe LINUX_PROGRAM
set -u
source "$(dirname "$0")/winedesktop.sh"

msi=$1
probe_exe=$2
linux_program=$3
top=$(cd "$(dirname "$0")/../.." && pwd)
[ -f "$msi" ] || fail "$msi is missing: scripts/windows.sh makes it"
[ -f "$probe_exe" ] || fail "$probe_exe was not built"
[ -x "$linux_program" ] || fail "$linux_program was not built"
for tool in msiextract xdotool pdffonts pdftotext script; do
    command -v "$tool" >/dev/null || fail "$tool not found"
done

start_wine_desktop
drive_c=$WINEPREFIX/drive_c
folder="$drive_c/Program Files/QIRN-WOSK"
program='C:\Program Files\QIRN-WOSK\qirnwosk.exe'
copies() { probe count qirnwosk.exe; }
settings() { wine reg query 'HKLM\Software\QIRN-WOSK\qirnwosk' /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { $1 = $2 = ""; sub(/^ +/, ""); print }'; }
products() { wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | grep -ac 'DisplayName.*QIRN-WOSK'; }

# --- an older build, then this one over it ------------------------------------------------------
# The older build: this package's own files and one more, as version 2.0.
msiextract -C "$WORK/old" "$msi" >/dev/null || fail "msiextract cannot read $msi"
old_tree=$(dirname "$(find "$WORK/old" -name qirnwosk.exe | head -n1)")
echo old >"$old_tree/only-in-the-old-build.txt"
bash "$top/scripts/windows-msi.sh" "$old_tree" 2.0 "$WORK/old.msi" || fail "cannot build the older MSI"

mkdir -p "$drive_c/Results"
wine msiexec /i "$(winpath "$WORK/old.msi")" /qn 'RESULTS=C:\Results' || fail "the older MSI did not install"
[ -f "$folder/only-in-the-old-build.txt" ] || fail "the older build is not in Program Files"
[ "$(settings results)" = 'C:\Results' ] || fail "RESULTS did not reach the registry: '$(settings results)'"
wine msiexec /i "$(winpath "$msi")" /qn || fail "this MSI did not install over the older one"
[ -f "$folder/only-in-the-old-build.txt" ] && fail "the older build's file is left after the upgrade"
cmp -s "$folder/qirnwosk.exe" "$old_tree/qirnwosk.exe" || fail "the installed program is not this build's"
[ "$(products)" = 1 ] || fail "not one QIRN-WOSK among the installed programs: $(products)"
[ "$(settings results)" = 'C:\Results' ] || fail "the upgrade lost the results folder setting: '$(settings results)'"
for file in guide-ru.html fonts/LiberationSans-Regular.ttf fonts/LiberationSans-Bold.ttf licenses/fonts-liberation/SOURCE.txt; do
    [ -s "$folder/$file" ] || fail "not installed: $file"
done
echo "PASS: installed silently under Program Files, the older build replaced, the results setting kept"

# --- the shortcuts ------------------------------------------------------------------------------
# Per machine on Windows; wine's msiexec puts them in the user's menu.
menu=$(find "$drive_c" -type d -path '*Start Menu/Programs/QIRN-WOSK' | head -n1)
[ -n "$menu" ] || fail "no QIRN-WOSK folder in the Start menu"
# The target and its arguments, one line each.
declare -A targets=(
    [QIRN-WOSK]="$program"
    [Оценка руководителя сотрудником]="$program"$'\n--rater subordinate'
    [Оценка руководителя коллегой]="$program"$'\n--rater peer'
    [Оценка руководителя вышестоящим руководителем]="$program"$'\n--rater superior'
    [Руководство оператора]='C:\Program Files\QIRN-WOSK\guide-ru.html'
    [Папка результатов]='C:\Results'
)
for name in "${!targets[@]}"; do
    [ -f "$menu/$name.lnk" ] || fail "no shortcut «$name»: $(ls "$menu")"
    target=$(probe shortcut "$(winpath "$menu/$name.lnk")" | head -n2)
    [ "$target" = "${targets[$name]}" ] || fail "«$name» leads to '$target'"
done
for name in QIRN-WOSK 'Оценка руководителя коллегой'; do
    probe open "$(winpath "$menu/$name.lnk")" || fail "the shortcut «$name» does not open"
    probe window "$caption" 20000 >/dev/null || fail "the program did not start from «$name»"
    xdotool key alt+F4
    wait_until 10 '[ "$(copies)" = 0 ]' || fail "the program started from «$name» did not close"
done
echo "PASS: the shortcuts lead to the program in its four forms, the guide and the results folder; the program starts from its own"

# --- a whole test from the installed copy -------------------------------------------------------
# With no option, as its shortcut starts it: the results folder is the MSI's setting. (Started
# through the shortcut itself, under wine, the window took no keys from xdotool.)
wine "$program" >"$WORK/test.out" 2>&1 &
pid=$!
PIDS+=($pid)
probe window "$caption" 20000 >/dev/null || fail "the installed program's window did not show"
start_test_by_keyboard 'A-17' 'Иванов И.И.'
xdotool key Return # leave the instruction screen
sleep 0.3
for item in $(seq 87); do
    xdotool key --delay 30 $(( (item * 7) % 5 + 1 )) Return
done
journal=$(find "$drive_c/Results" -name '*.jsonl' | head -n1)
[ -n "$journal" ] || fail "no journal in C:\\Results: $(cat "$WORK/test.out")"
wait_until 10 "grep -q '\"type\":\"finish\"' '$journal'" || fail "the journal has no finish line"
xdotool key alt+F4
wait_until 10 '! running "$pid"' || fail "the installed program did not close"
wait "$pid" || fail "exit code $? from the installed program: $(cat "$WORK/test.out")"
echo "PASS: a whole test from the installed copy, recorded where the MSI's setting says: $(basename "$journal")"

# Owner and DACL as the program set them at create: the user, alone, nothing inherited. Wine
# keeps no descriptor of a file: it maps the DACL to the Unix mode and reads back what that mode
# says (SYSTEM added, not protected), so that form counts too; nobody else may be in it.
{ read -r _ user; read -r descriptor; } < <(probe security "$(winpath "$journal")") || fail "cannot read the journal's security descriptor"
case $descriptor in
    "O:${user}D:P(A;;FA;;;${user})" | "O:${user}D:(A;;FA;;;SY)(A;;FA;;;${user})") ;;
    *) fail "the journal's descriptor is '$descriptor', not the user's ($user) alone" ;;
esac
# Wine grants an ACE for its own user to the Unix user and group alike: nothing for others.
mode=$(stat -c %a "$journal")
(( (8#$mode & 8#600) == 8#600 && (8#$mode & 8#007) == 0 )) || fail "the journal's Unix mode is $mode under wine"
echo "PASS: the journal is the user's alone ($descriptor, mode $mode)"

# --- the console: cmd with redirection, a pseudo-terminal, no console ---------------------------
# cmd /c waits for a windowed program and hands on its exit code; the program writes into the
# files cmd opened for it. Started in the program's folder: wine's quoting of a path with
# spaces is not cmd's.
in_cmd() {
    (cd "$folder" && timeout 60 wine cmd /c "qirnwosk.exe $1 > C:\\out.txt 2> C:\\err.txt")
}
in_cmd '--report C:\Results --out C:\Report'
code=$?
out=$(tr -d '\r' <"$drive_c/out.txt")
[ "$code" = 0 ] || fail "the report from cmd: exit code $code; $out $(cat "$drive_c/err.txt")"
[[ $out == "1 complete and 0 incomplete records"* ]] || fail "the report's summary is not in out.txt: '$out'"
[ -s "$drive_c/err.txt" ] && fail "the report wrote warnings: $(cat "$drive_c/err.txt")"
in_cmd --help
code=$?
[ "$code" = 0 ] && grep -q '^Usage: qirnwosk' "$drive_c/out.txt" || fail "--help from cmd: exit code $code, '$(head -n1 "$drive_c/out.txt")'"
grep -q $'\r$' "$drive_c/out.txt" || fail "the redirected output has no Windows line ends"
in_cmd '--results C:\Missing'
code=$?
[ "$code" = 2 ] && grep -q 'C:\\Missing' "$drive_c/err.txt" || fail "a refusal from cmd: exit code $code, '$(cat "$drive_c/err.txt")'"
[ -s "$drive_c/out.txt" ] && fail "the refusal went to the standard output"
out=$(cd "$WORK" && timeout 60 script -qec "wine '$folder/qirnwosk.exe' --report 'C:\\Results' --out 'C:\\Report2'" /dev/null)
code=$?
[ "$code" = 0 ] && [[ $out == *"1 complete and 0 incomplete records"* ]] || fail "the report under a pseudo-terminal: exit code $code, '$out'"
box=$(probe alone 20000 "$program" --version) || fail "a start with no console showed no message box: $box"
[ "$box" = $'QIRN-WOSK 2.01\nexit 0' ] || fail "with no console: '$box'"
echo "PASS: the report, --help and a refusal answer in cmd's files, a pseudo-terminal and a message box without a console"

# --- the same PDF on Linux ----------------------------------------------------------------------
mkdir "$WORK/linux"
QT_QPA_PLATFORM=offscreen "$linux_program" --report "$drive_c/Results" --out "$WORK/linux" >/dev/null 2>"$WORK/linux.err" ||
    fail "the Linux report failed: $(cat "$WORK/linux.err")"
pdfs() { (cd "$1" && ls -1 -- *.pdf 2>/dev/null); }
[ -n "$(pdfs "$drive_c/Report")" ] || fail "the report under wine made no PDF: $(ls "$drive_c/Report")"
[ "$(pdfs "$drive_c/Report")" = "$(pdfs "$WORK/linux")" ] ||
    fail "other PDFs under wine ($(pdfs "$drive_c/Report" | tr '\n' ' ')) than on Linux ($(pdfs "$WORK/linux" | tr '\n' ' '))"
faces() { pdffonts "$1" | tail -n +3 | awk '{ print $1, $2, $3, $4, $NF }' | sort; }
words() { pdftotext -bbox "$1" - | grep '<word'; }
while read -r name; do
    windows_pdf=$drive_c/Report/$name
    [ "$(faces "$windows_pdf")" = "$(faces "$WORK/linux/$name")" ] ||
        fail "$name embeds other fonts: wine $(faces "$windows_pdf" | tr '\n' ';') Linux $(faces "$WORK/linux/$name" | tr '\n' ';')"
    faces "$windows_pdf" | grep -q '^LiberationSans-Bold ' && faces "$windows_pdf" | grep -q '^LiberationSans ' ||
        fail "$name lacks the regular or the bold face: $(faces "$windows_pdf" | tr '\n' ';')"
    diff <(words "$windows_pdf") <(words "$WORK/linux/$name") >"$WORK/words.diff" ||
        fail "the words stand elsewhere on a page of $name under wine: $(head -n 4 "$WORK/words.diff")"
done < <(pdfs "$drive_c/Report")
echo "PASS: the PDFs made under wine ($(pdfs "$drive_c/Report" | tr '\n' ' ')) embed the Linux ones' faces, every word in the same place"

# --- the uninstall ------------------------------------------------------------------------------
wine msiexec /x "$(winpath "$msi")" /qn || fail "msiexec /x failed"
[ -e "$folder" ] && fail "Program Files\\QIRN-WOSK is left: $(ls "$folder")"
[ -e "$menu" ] && fail "the Start menu folder is left: $(ls "$menu")"
[ "$(products)" = 0 ] || fail "QIRN-WOSK is still among the installed programs"
[ -z "$(settings results)" ] || fail "the results setting is left in the registry"
[ -f "$journal" ] && [ -n "$(pdfs "$drive_c/Report")" ] || fail "the uninstall removed the records or the report"
echo "PASS: uninstalled; the records and the report stay"
