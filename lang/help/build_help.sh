#!/bin/sh
# Compiles the English help into lang/DivadAvidav-en-us.chm with chmcmd (Debian's fp-utils).
# Usage: lang/help/build_help.sh [output.chm]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../DivadAvidav-en-us.chm"}
command -v chmcmd >/dev/null || { echo "chmcmd is missing: apt-get install fp-utils" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -r "$work"' EXIT
cp "$here"/en-us/* "$work"/
sed -i 's|^Compiled file=.*|Compiled file=help.chm|' "$work/DivadAvidav.hhp"
(cd "$work" && chmcmd --no-html-scan --verbosity 0 DivadAvidav.hhp >/dev/null)
mv "$work/help.chm" "$out"
