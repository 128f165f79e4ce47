#!/usr/bin/env bash
# Makes the Wine prefix the Wine tests copy: one first start of Wine, without a display.
#   make_prefix.sh PREFIX [LOADER [ARCH]]
# ARCH win64 (the default): a 64-bit Windows, made by Wine's 64-bit loader LOADER (Debian's
# /usr/lib/wine/wine64 by default), whether or not Wine's 32-bit side is installed too.
# ARCH win32: a 32-bit Windows, made by Wine's 32-bit loader (Debian's /usr/lib/wine/wine of
# wine32).
set -euo pipefail
prefix=$1
loader=${2:-/usr/lib/wine/wine64}
arch=${3:-win64}
case $arch in
  win64) package=wine64 ;;
  win32) package="wine32 (of the i386 architecture)" ;;
  *)
    echo "make_prefix.sh: ARCH is win64 or win32, not '$arch'" >&2
    exit 2
    ;;
esac
if [[ ! -x $loader ]]; then
  echo "make_prefix.sh: no Wine loader for $arch at $loader (install $package)" >&2
  exit 1
fi
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX=$prefix WINEARCH=$arch WINELOADER=$loader WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
"$loader" wineboot --init >/dev/null 2>&1
wineserver -w
test -f "$prefix/system.reg"
# A Chinese interface's dialog font is SimSun, which Windows has and Wine does not: Wine draws
# it in WenQuanYi Micro Hei (fonts-wqy-microhei), not in a face of its own choosing that may
# lack the glyphs (Liberation Sans, where installed).
"$loader" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun /t REG_SZ \
  /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
wineserver -w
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
