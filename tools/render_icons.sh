#!/usr/bin/env bash
# Renders packaging/icons/varelt-payroll.svg to the PNG sizes the desktop and the window use. Run by hand
# after changing the SVG (needs rsvg-convert, package librsvg2-bin); the PNGs are kept in the repository
# so that building needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" varelt-payroll.svg -o "varelt-payroll-$size.png"
done
ls -1 varelt-payroll-*.png
