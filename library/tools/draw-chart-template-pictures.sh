#!/usr/bin/env bash
# Draws the project's own icons of the pie, bar and spline chart templates with ImageMagick,
# into the library sources. Run it again after changing a drawing; the PNG files it writes are
# committed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
vis="$here/Template/systemLibrary/Template/Visual"
# No time stamps or other metadata, so an unchanged drawing gives the same bytes.
png=(-depth 8 -strip -define png:exclude-chunks=date,time)

# A pie of four sectors, the second pulled out a little.
convert -size 48x48 xc:none -stroke '#ffffff' -strokewidth 1 \
    -fill '#d84a3a' -draw 'path "M 24,25 L 24,6 A 19,19 0 0,1 42.1,19.1 Z"' \
    -fill '#3d8fd6' -draw 'path "M 26,27 L 44.1,21.1 A 19,19 0 0,1 34,42.4 Z"' \
    -fill '#5aae4a' -draw 'path "M 24,25 L 32,42.2 A 19,19 0 0,1 5.4,29 Z"' \
    -fill '#f0b428' -draw 'path "M 24,25 L 5.4,29 A 19,19 0 0,1 24,6 Z"' \
    "${png[@]}" "$vis/B62D1430-A4D2-465F-B68A-5EDEFFA8D68A/icon.png"

# Two series of bars over three categories on a base line.
convert -size 48x48 xc:none -stroke none \
    -fill '#d84a3a' -draw 'rectangle 6,22 11,41' -draw 'rectangle 20,12 25,41' \
    -draw 'rectangle 34,26 39,41' \
    -fill '#3d8fd6' -draw 'rectangle 12,28 17,41' -draw 'rectangle 26,18 31,41' \
    -draw 'rectangle 40,8 45,41' \
    -fill '#505050' -draw 'rectangle 3,42 46,43' -draw 'rectangle 3,5 4,43' \
    "${png[@]}" "$vis/7B4B524C-4F25-4304-99D2-1AD8716D7257/icon.png"

# Two smooth curves with their points over axes.
convert -size 48x48 xc:none \
    -fill '#505050' -stroke none -draw 'rectangle 3,42 46,43' -draw 'rectangle 3,5 4,43' \
    -stroke none \
    -draw 'stroke #d84a3a stroke-width 2.5 line 7.0,34.0 7.7,33.2 line 7.7,33.2 8.7,32.0
        line 8.7,32.0 9.8,30.6 line 9.8,30.6 11.1,29.1 line 11.1,29.1 12.4,27.6
        line 12.4,27.6 13.8,26.2 line 13.8,26.2 15.0,24.9 line 15.0,24.9 16.0,24.0
        line 16.0,24.0 16.9,23.3 line 16.9,23.3 17.7,22.8 line 17.7,22.8 18.4,22.4
        line 18.4,22.4 19.1,22.1 line 19.1,22.1 19.7,21.9 line 19.7,21.9 20.4,21.8
        line 20.4,21.8 21.2,21.9 line 21.2,21.9 22.0,22.0 line 22.0,22.0 22.9,22.4
        line 22.9,22.4 23.9,23.1 line 23.9,23.1 24.9,24.0 line 24.9,24.0 25.9,24.9
        line 25.9,24.9 26.9,25.8 line 26.9,25.8 28.0,26.6 line 28.0,26.6 29.0,27.0
        line 29.0,27.0 30.0,27.0 line 30.0,27.0 31.0,26.5 line 31.0,26.5 32.0,25.7
        line 32.0,25.7 33.1,24.6 line 33.1,24.6 34.1,23.2 line 34.1,23.2 35.1,21.8
        line 35.1,21.8 36.1,20.4 line 36.1,20.4 37.1,19.1 line 37.1,19.1 38.0,18.0
        line 38.0,18.0 38.9,17.0 line 38.9,17.0 39.8,15.9 line 39.8,15.9 40.7,14.9
        line 40.7,14.9 41.5,13.9 line 41.5,13.9 42.3,13.0 line 42.3,13.0 43.0,12.2
        line 43.0,12.2 43.6,11.5 line 43.6,11.5 44.0,11.0' \
    -draw 'stroke #3d8fd6 stroke-width 2.5 line 7.0,24.0 7.6,24.5 line 7.6,24.5 8.4,25.2
        line 8.4,25.2 9.4,26.0 line 9.4,26.0 10.5,26.9 line 10.5,26.9 11.6,27.9
        line 11.6,27.9 12.8,28.7 line 12.8,28.7 13.9,29.4 line 13.9,29.4 15.0,30.0
        line 15.0,30.0 16.0,30.4 line 16.0,30.4 17.0,30.8 line 17.0,30.8 18.0,31.0
        line 18.0,31.0 19.0,31.2 line 19.0,31.2 20.0,31.4 line 20.0,31.4 21.0,31.4
        line 21.0,31.4 22.0,31.2 line 22.0,31.2 23.0,31.0 line 23.0,31.0 24.0,30.5
        line 24.0,30.5 25.0,29.8 line 25.0,29.8 26.0,28.9 line 26.0,28.9 27.1,27.9
        line 27.1,27.9 28.1,26.9 line 28.1,26.9 29.1,26.0 line 29.1,26.0 30.0,25.4
        line 30.0,25.4 31.0,25.0 line 31.0,25.0 31.9,24.9 line 31.9,24.9 32.8,25.1
        line 32.8,25.1 33.7,25.4 line 33.7,25.4 34.6,25.9 line 34.6,25.9 35.5,26.4
        line 35.5,26.4 36.3,27.0 line 36.3,27.0 37.2,27.5 line 37.2,27.5 38.0,28.0
        line 38.0,28.0 38.8,28.5 line 38.8,28.5 39.7,29.0 line 39.7,29.0 40.6,29.6
        line 40.6,29.6 41.4,30.2 line 41.4,30.2 42.2,30.7 line 42.2,30.7 42.9,31.3
        line 42.9,31.3 43.5,31.7 line 43.5,31.7 44.0,32.0' \
    -stroke none -fill '#d84a3a' -draw 'circle 22,22 24,22' -draw 'circle 38,18 40,18' \
    -fill '#3d8fd6' -draw 'circle 23,31 25,31' -draw 'circle 38,28 40,28' \
    "${png[@]}" "$vis/F0B2E0C5-0906-433E-B5E6-01BE078F22A6/icon.png"
