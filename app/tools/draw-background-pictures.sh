#!/bin/sh
# Draws the fill style buttons of the picture background's properties with ImageMagick: each
# shows a page outline and a small landscape picture (sky, a green hill, a yellow sun) laid
# into it the way the style lays the background picture. Run from anywhere; writes into the
# app's image folder.
set -eu
app=$(cd "$(dirname "$0")/.." && pwd)
strip="-strip -define png:exclude-chunks=date,time"
out="$app/Docker/images/FillType"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Starts a 22x22 transparent picture.
start() {
    convert -size 22x22 xc:none "$work/$1"
}
# Draws more onto a picture: name, then ImageMagick drawing options.
add() {
    name=$1
    shift
    convert "$work/$name" "$@" "$work/$name"
}
# A landscape in the box x0,y0 to x1,y1 of a picture.
landscape() {
    name=$1 x0=$2 y0=$3 x1=$4 y1=$5
    w=$((x1 - x0))
    h=$((y1 - y0))
    sx=$((x0 + w * 3 / 4))
    sy=$((y0 + h / 4 + 1))
    add "$name" -fill '#8fc3ea' -stroke none -draw "rectangle $x0,$y0 $x1,$y1" \
        -fill '#4f9a44' -draw "polygon $x0,$y1 $((x0 + w / 2)),$((y0 + h / 2)) $x1,$y1" \
        -fill '#f2c02c' -draw "circle $sx,$sy $((sx + (w + 7) / 8)),$sy"
}
# Draws the page outline over the picture and writes it out.
finish() {
    convert "$work/$1" -fill none -stroke '#707070' -strokewidth 1 \
        -draw 'rectangle 1.5,3.5 20.5,18.5' $strip "$out/$1"
}

# Fill: the picture covers the whole page (cropped at its edges).
start fill.png
landscape fill.png 2 4 20 18
finish fill.png

# Suit: the picture fits inside the page, with empty bands at the sides.
start suit.png
add suit.png -fill '#d8d8d8' -stroke none -draw 'rectangle 2,4 20,18'
landscape suit.png 6 4 16 18
finish suit.png

# Stretch: the picture fills the page, with arrows pulling it out to both sides.
start stretch.png
landscape stretch.png 2 4 20 18
add stretch.png -fill none -stroke '#303030' -strokewidth 1.2 \
    -draw 'line 3,11 8,11' -draw 'line 14,11 19,11' \
    -draw 'polyline 5,9 3,11 5,13' -draw 'polyline 17,9 19,11 17,13'
finish stretch.png

# Tile: the picture repeated in a two by two grid.
start tile.png
landscape tile.png 2 4 10 10
landscape tile.png 12 4 20 10
landscape tile.png 2 12 10 18
landscape tile.png 12 12 20 18
finish tile.png

# Center: the picture at its natural size in the middle of the page.
start center.png
landscape center.png 7 7 15 15
finish center.png
