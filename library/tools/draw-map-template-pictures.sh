#!/usr/bin/env bash
# Draws the project's own icon of the map sheet template with ImageMagick, into the library
# sources. Run it again after changing the drawing; the PNG file it writes is committed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
vis="$here/Template/systemLibrary/Template/Visual"

# A sheet with a white band around a sea of two continents under a graticule. No time stamps
# or other metadata, so an unchanged drawing gives the same bytes.
convert -size 48x48 xc:none \
    -fill '#ffffff' -stroke '#606060' -draw 'rectangle 2,6 45,41' \
    -stroke none -fill '#8cc4e8' -draw 'rectangle 7,11 40,36' \
    -fill '#5a9e48' -draw 'polygon 9,14 19,12 22,17 17,22 18,30 13,33 10,25' \
    -draw 'polygon 25,15 36,13 39,19 34,24 35,33 29,34 27,26 24,21' \
    -fill none -stroke '#ffffff90' -strokewidth 0.6 \
    -draw 'line 7,19 40,19' -draw 'line 7,28 40,28' \
    -draw 'line 15,11 15,36' -draw 'line 24,11 24,36' -draw 'line 32,11 32,36' \
    -depth 8 -strip -define png:exclude-chunks=date,time \
    "$vis/DC86AB76-CCF0-4E64-A6FD-769610B9CACF/icon.png"
