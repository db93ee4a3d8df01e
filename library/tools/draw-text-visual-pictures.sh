#!/usr/bin/env bash
# Draws the project's own icons of the text visuals and the 3D visual with ImageMagick, into
# the library sources. Run it again after changing a drawing; the PNG files it writes are
# committed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
vis="$here/Template/systemLibrary/Template/Visual"

# No time stamps or other metadata, so an unchanged drawing gives the same bytes.
draw() { # draw OUT DRAW-ARGS...
    local out=$1
    shift
    mkdir -p "$(dirname "$out")"
    convert -size 48x48 xc:none "$@" -depth 8 -strip -define png:exclude-chunks=date,time "$out"
}
font=DejaVu-Sans-Bold

# Rich text: a sheet with a large bold "T" and lines of text, one of them blue.
draw "$vis/E3A8277A-EA47-455C-91CC-009E17A5B036/icon.png" \
    -fill '#ffffff' -stroke '#606060' -draw 'rectangle 6,3 41,44' \
    -stroke none -fill '#303030' -font "$font" -pointsize 22 -annotate +10+24 'T' \
    -fill '#808080' -draw 'rectangle 25,10 36,12' -fill '#2080d0' -draw 'rectangle 25,17 36,19' \
    -fill '#808080' -draw 'rectangle 11,29 36,31' -draw 'rectangle 11,35 30,37'

# Plain text: a sheet with even grey lines.
draw "$vis/C29DAF42-83A3-476C-A223-F73BD5062D91/icon.png" \
    -fill '#ffffff' -stroke '#606060' -draw 'rectangle 6,3 41,44' -stroke none \
    -fill '#707070' -draw 'rectangle 11,10 36,12' -draw 'rectangle 11,17 36,19' \
    -draw 'rectangle 11,24 36,26' -draw 'rectangle 11,31 36,33' -draw 'rectangle 11,38 27,40'

# Text shape: a letter "A" as an outline, filled with an orange gradient and stroked dark.
convert -size 48x48 xc:none -font "$font" -pointsize 44 -gravity center \
    -fill '#f08020' -stroke '#603010' -strokewidth 2 -annotate +0+1 'A' \
    -depth 8 -strip -define png:exclude-chunks=date,time \
    "$vis/E177B410-8950-48FC-9A32-C8E0DCA9D385/icon.png"

# 3D: a cube seen from above right, its three faces in three shades of blue.
draw "$vis/AEA901FD-FD60-4CE7-B439-99BEE4E086E6/icon.png" \
    -stroke '#20406a' -strokewidth 1 \
    -fill '#8fb4e3' -draw 'polygon 24,4 43,13 24,22 5,13' \
    -fill '#4a7fc1' -draw 'polygon 5,13 24,22 24,44 5,35' \
    -fill '#2f5f9e' -draw 'polygon 24,22 43,13 43,35 24,44'
