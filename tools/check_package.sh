#!/usr/bin/env bash
# Checks a built package: tools/check_package.sh [build/varelt-payroll_<version>_amd64.deb]
# Its files, that it declares every library the program links plus what the program loads or reads at
# run time, the desktop entry (desktop-file-validate) and lintian (no errors; warnings are listed).
# Needs dpkg-dev, desktop-file-utils and lintian.
set -uo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(varelt_payroll VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=${1:-build/varelt-payroll_${version}_amd64.deb}
[ -f "$deb" ] || { echo "no package $deb; build it with ./package"; exit 2; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work.list"

echo "== contents"
for f in /usr/bin/varelt-payroll /usr/share/varelt-payroll/help.chm /usr/share/applications/varelt-payroll.desktop \
         /usr/share/icons/hicolor/scalable/apps/varelt-payroll.svg /usr/share/doc/varelt-payroll/copyright \
         /usr/share/doc/varelt-payroll/changelog.gz /usr/share/man/man1/varelt-payroll.1.gz; do
  grep -qx "$f" "$work.list" && echo "ok   $f" || fail "missing $f"
done
for size in 16 24 32 48 64 128 256; do
  f=/usr/share/icons/hicolor/${size}x${size}/apps/varelt-payroll.png
  grep -qx "$f" "$work.list" || fail "missing $f"
  file -b "$work$f" | grep -q "$size x $size" || fail "$f is not $size x $size"
done
echo "ok   icons at 16 24 32 48 64 128 256 and scalable"
# Nothing that Debian ships may ride along inside the package.
extra=$(grep -E '\.so(\.|$)|/plugins/|/fonts/' "$work.list")
[ -z "$extra" ] || fail "bundled: $extra"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), project says $version"
rm -f "$work.list"

echo "== dependencies"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | tr ',' '\n' | sed 's/^ */     /'
declared() { echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$1"; }
# Every library the program links must come from a declared package.
for lib in $(readelf -d "$work/usr/bin/varelt-payroll" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ {print $NF; exit}')
  # dpkg knows a library by the path it installed, which merged /usr may hide behind a link.
  pkg=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null)
  pkg=$(echo "$pkg" | head -1 | cut -d: -f1)
  [ -n "$pkg" ] && declared "$pkg" || fail "$lib (package ${pkg:-unknown}) is not declared"
done
# Loaded or read at run time, so no linker finds them: the SQLite driver, Qt's Chinese buttons, the fonts.
for pkg in libqt6sql6-sqlite qt6-translations-l10n fonts-noto-cjk fonts-liberation2 libqt6gui6 libchm1 libqt6charts6; do
  declared "$pkg" || fail "$pkg is not declared"
done

echo "== desktop entry"
desktop-file-validate "$work/usr/share/applications/varelt-payroll.desktop" && echo "ok   desktop-file-validate" \
  || fail "desktop-file-validate"
grep -qx 'Name=Varelt工资' "$work/usr/share/applications/varelt-payroll.desktop" || fail "Name is not Varelt工资"
grep -qx 'Categories=Office;Finance;' "$work/usr/share/applications/varelt-payroll.desktop" || fail "Categories"

echo "== lintian"
out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges')
[ -n "$out" ] && echo "$out" || echo "ok   no errors, no warnings"
echo "$out" | grep -q '^E:' && fail "lintian errors"

((failed)) && { echo "package check FAILED"; exit 1; }
echo "package check passed: $deb"
