#!/bin/sh
# Draws the sample pictures that carry a collected effect group in the library: a general
# sample (EffectTemplate.jpg), a text sample, a closed shape and an open line, each 200x200,
# with ImageMagick. Run from anywhere; writes into the core's image folder.
set -eu
images=$(cd "$(dirname "$0")/../../ZekraCore/qml/images" && pwd)
strip="-strip -define png:exclude-chunks=date,time"

# The general sample: a framed landscape on an opaque light background.
convert -size 200x200 xc:'#f2f2f2' \
    -fill '#9cc3e6' -stroke none -draw 'rectangle 30,40 170,160' \
    -fill '#5f9e5a' -draw 'polygon 30,160 80,95 120,140 145,115 170,160' \
    -fill '#f4c542' -draw 'circle 135,70 147,70' \
    -fill none -stroke '#4a4a4a' -strokewidth 3 -draw 'rectangle 30,40 170,160' \
    -strip -quality 92 "$images/EffectTemplate.jpg"

# Text: two bold letter-like bars forming "T" and "A" shapes.
convert -size 200x200 xc:none -fill '#3d6fb6' -stroke none \
    -draw 'rectangle 30,50 100,66' -draw 'rectangle 57,66 73,150' \
    -draw 'polygon 110,150 140,50 156,50 186,150 168,150 148,80 128,150' \
    -draw 'rectangle 128,112 168,124' $strip "$images/textEffectTemplate.png"

# A closed shape: a filled rounded rectangle with an outline.
convert -size 200x200 xc:none -fill '#e07a3f' -stroke '#7a3a12' -strokewidth 4 \
    -draw 'roundrectangle 35,45 165,155 22,22' $strip "$images/shapeEffectTemplate.png"

# An open line: a thick zigzag with round joins.
convert -size 200x200 xc:none -fill none -stroke '#2f8f6f' -strokewidth 10 \
    -draw 'stroke-linejoin round stroke-linecap round polyline 25,140 65,60 105,130 145,55 178,110' \
    $strip "$images/lineEffectTemplate.png"
