#!/bin/sh
# Draws the format badge of the resource library dock with ImageMagick: a 20x20 corner badge
# whose lower right triangle (below the diagonal from the bottom left to the top right
# corner) carries a small paint brush, in four states: disabled (grey), normal, under the
# mouse and pressed. Run from anywhere; writes into the app's image folder.
set -eu
app=$(cd "$(dirname "$0")/.." && pwd)
strip="-strip -define png:exclude-chunks=date,time"
out="$app/MainExplorer/images/MainToolBar"
mkdir -p "$out"

# One badge: output file, triangle colour, brush colour.
badge() {
    convert -size 20x20 xc:none \
        -fill "$2" -stroke none -draw 'polygon 0,20 20,0 20,20' \
        -stroke "$3" -strokewidth 2 -draw 'line 16,9 11,14' \
        -fill "$3" -stroke none -draw 'polygon 9,13 12,16 10,18 7,18 7,15' \
        $strip "$out/$1"
}
badge formatDisable.png '#c8c8c8' '#f0f0f0'
badge format.png '#4a86d4' '#ffffff'
badge formatHover.png '#6aa2ec' '#ffffff'
badge formatPressed.png '#2f64aa' '#e0e0e0'
