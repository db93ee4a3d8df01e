#!/usr/bin/env bash
# Draws the project's own icon of the map chart template with ImageMagick, into the library
# sources. Run it again after changing the drawing; the PNG file it writes is committed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
vis="$here/Template/systemLibrary/Template/Visual"

# Four provinces in shades of one colour with grey borders, two small bars on the largest. No
# time stamps or other metadata, so an unchanged drawing gives the same bytes.
convert -size 48x48 xc:none \
    -stroke '#5a5a5a' -strokewidth 1 \
    -fill '#fbe3c8' -draw 'polygon 6,8 24,5 23,22 9,21' \
    -fill '#f2a27e' -draw 'polygon 24,5 41,9 39,22 23,22' \
    -fill '#e2674a' -draw 'polygon 9,21 23,22 22,41 4,37' \
    -fill '#c33a26' -draw 'polygon 23,22 39,22 44,36 22,41' \
    -stroke none -fill '#2b6cb0' -draw 'rectangle 27,27 30,36' \
    -fill '#2f9e5a' -draw 'rectangle 32,31 35,36' \
    -depth 8 -strip -define png:exclude-chunks=date,time \
    "$vis/75DE98C4-8A3C-4EF8-9861-9441665981A9/icon.png"
