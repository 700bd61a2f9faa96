#!/bin/bash
# Makes the Windows Installer package from an install tree of the Windows build (the zip's files)
# with msitools' wixl: every file of the tree is installed, so the package carries what the zip
# carries.
#   windows-msi.sh TREE VERSION OUT.msi
# VERSION: the product version, numbers only (2.01); an upgrade needs a greater one.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=$(cd "$1" && pwd)
version=$2
out=$3
for tool in wixl wixl-heat msibuild; do
    command -v "$tool" >/dev/null || { echo "windows-msi: $tool not found (Debian packages wixl, msitools)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# wixl takes sources relative to where it runs.
ln -s "$tree" "$work/tree"
cp "$top/resources/images/mainicon.ico" "$work/mainicon.ico"
cd "$work"
find -L tree -type f | LC_ALL=C sort \
    | wixl-heat --prefix tree/ --directory-ref INSTALLDIR --component-group Program --var var.Tree \
    | sed 's/Guid="\*"/Guid="*" Win64="yes"/' >files.wxs
wixl -a x64 -D Version="$version" -D Tree=tree -D Icon=mainicon.ico -o package.msi \
    "$top/packaging/windows/qirnwosk.wxs" files.wxs

# The texts in Russian: the database in the Cyrillic code page first, then each text in its cell.
printf '\r\n\r\n1251\t_ForceCodepage\r\n' >_ForceCodepage.idt
msibuild package.msi -i _ForceCodepage.idt
sql=()
set_text() { sql+=(-q "UPDATE $1 SET $2 = '$4' WHERE $3"); }
set_text Shortcut Description "Shortcut = 'SelfForm'" 'Методика оценки управленческих навыков'
# The rater forms, named as on the Linux desktop's menu.
set_text Shortcut Name "Shortcut = 'Subordinate'" 'SUBORD|Оценка руководителя сотрудником'
set_text Shortcut Name "Shortcut = 'Peer'" 'PEER|Оценка руководителя коллегой'
set_text Shortcut Name "Shortcut = 'Superior'" 'SUPERIOR|Оценка руководителя вышестоящим руководителем'
set_text Shortcut Name "Shortcut = 'Guide'" 'GUIDE|Руководство оператора'
set_text Shortcut Description "Shortcut = 'Guide'" 'Как провести тест и составить отчёт'
set_text Shortcut Name "Shortcut = 'ResultsFolder'" 'RESULTS|Папка результатов'
set_text Shortcut Description "Shortcut = 'ResultsFolder'" 'Записи тестов и отчёты'
set_text Property Value "Property = 'ARPCOMMENTS'" 'Методика оценки управленческих навыков'
# A setting is written only when given (or kept from the version installed before).
sql+=(-q "UPDATE Component SET Condition = 'RESULTS' WHERE Component = 'ResultsSetting' OR Component = 'ResultsShortcut'")
sql+=(-q "UPDATE Component SET Condition = 'RECIPIENT' WHERE Component = 'RecipientSetting'")
# The old version goes before the new one is installed: nothing of it is left to mix with the new.
sql+=(-q "UPDATE InstallExecuteSequence SET Sequence = 1501 WHERE Action = 'RemoveExistingProducts'")
msibuild package.msi "${sql[@]}"
if msiinfo export package.msi Shortcut | grep -q '@'; then
    echo "windows-msi: a text was left unset" >&2
    exit 1
fi
mv package.msi "$out"
