#!/usr/bin/env bash
# Makes the Wine prefix the Wine tests copy: one first start of Wine, without a display.
set -euo pipefail
prefix=$1
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
wineboot --init >/dev/null 2>&1
wineserver -w
test -f "$prefix/system.reg"
echo "Wine prefix ready: $prefix"
