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
# Wine's own faces (fonts-wine), Tahoma among them, which Windows has and the dialog's message
# font names: Debian's Wine does not look where fonts-wine puts them, so they go into the
# prefix's Fonts folder, as on Windows.
wine_fonts=/usr/share/wine/fonts
if ! compgen -G "$wine_fonts/*.ttf" >/dev/null; then
  echo "make_prefix.sh: no Wine fonts in $wine_fonts (install fonts-wine)" >&2
  exit 1
fi
cp "$wine_fonts"/*.ttf "$prefix/drive_c/windows/Fonts/"
echo "Wine prefix ready: $prefix"
