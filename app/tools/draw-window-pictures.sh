#!/bin/sh
# Draws the main window's own pictures with ImageMagick: the window's shadow frame and the
# stripe of the progress bar. Run from anywhere; writes into app/images.
set -eu
images=$(cd "$(dirname "$0")/../images" && pwd)
strip="-strip -define png:exclude-chunks=date,time"

# Shadow frame: a 40x40 border image whose inner part (6, 6, 13, 13 from the edges) the
# window's content covers; the shadow is offset down and right.
convert -size 40x40 xc:none -fill 'rgba(0,0,0,0.45)' -draw 'rectangle 7,7 30,30' \
    -channel A -blur 0x3 +channel $strip "$images/window_shadow.png"

# Progress stripe: diagonal blue stripes, tiled horizontally by the progress bar.
convert -size 28x14 xc:'#cfe0f5' -fill '#4a7fc1' \
    -draw 'polygon 0,14 7,0 14,0 7,14' -draw 'polygon 14,14 21,0 28,0 21,14' \
    $strip "$images/loading.png"
