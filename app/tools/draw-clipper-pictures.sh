#!/bin/sh
# Draws the crop tool's own pictures with ImageMagick: the aspect lock (closed and open
# padlock, 24x18) and the width/height swap arrows (normal and pressed). Run from anywhere;
# writes into app/images.
set -eu
images=$(cd "$(dirname "$0")/../images" && pwd)
strip="-strip -define png:exclude-chunks=date,time"

# Padlock: a grey body with a shackle closed over it, or swung open to the right.
convert -size 24x18 xc:none -fill '#707070' -draw 'roundrectangle 6,8 17,17 1,1' \
    -fill none -stroke '#707070' -strokewidth 2 -draw 'arc 8,1 15,12 180,360' \
    -draw 'line 8,6 8,8' -draw 'line 15,6 15,8' \
    -fill white -stroke none -draw 'rectangle 11,11 12,14' $strip "$images/lock.png"
convert -size 24x18 xc:none -fill '#707070' -draw 'roundrectangle 2,8 13,17 1,1' \
    -fill none -stroke '#707070' -strokewidth 2 -draw 'arc 11,0 18,11 180,360' \
    -draw 'line 18,5 18,8' \
    -fill white -stroke none -draw 'rectangle 7,11 8,14' $strip "$images/unLock.png"

# Swap: two arrows, one pointing right above one pointing left.
swap() {
    convert -size 24x18 xc:none -fill "$1" -stroke none \
        -draw 'rectangle 3,4 16,5' -draw 'polygon 16,1 21,5 16,9' \
        -draw 'rectangle 8,12 21,13' -draw 'polygon 8,9 3,13 8,17' $strip "$2"
}
swap '#707070' "$images/exchange.png"
swap '#2a6fc9' "$images/exchangePress.png"
