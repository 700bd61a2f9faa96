#!/usr/bin/env bash
# The package as Debian's own checker sees it: no error. Its warnings are shown, not failed on.
# Usage: lintian.sh DEB_DIR
set -uo pipefail
deb=$(ls "$1"/qirnwosk_*.deb 2>/dev/null | head -n 1)
[ -f "$deb" ] || { echo "FAIL: no package in $1" >&2; exit 1; }
command -v lintian >/dev/null || { echo "SKIP: lintian is not installed"; exit 77; }

# stderr only says that root should not run it.
tags=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null)
code=$?
grep '^W:' <<<"$tags"
if grep '^E:' <<<"$tags" >&2; then
    echo "FAIL: lintian reports errors" >&2
    exit 1
fi
[ $code = 0 ] || { echo "$tags" >&2; echo "FAIL: lintian ended with code $code" >&2; exit 1; }
echo "PASS: lintian reports no error ($(grep -c '^W:' <<<"$tags") warnings)"
