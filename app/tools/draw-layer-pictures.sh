#!/bin/sh
# Draws the pictures of the layer list with ImageMagick: the group icons (a stack of pages,
# open and closed), the lock switch (a closed and an open padlock) and the drop marker's
# arrow head. Run from anywhere; writes into the app's image folders.
set -eu
. "$(dirname "$0")/draw-common.sh"

# Group icons, 24x20: two stacked sheets with a small triangle at the left, pointing down
# while the group is expanded and right while it is collapsed.
left="$app/LeftDockBar/images/LeftDockBar"
group() {
    draw 24x20 "$1" -fill '#f4f4f4' -stroke '#606060' -strokewidth 1 \
        -draw 'rectangle 12.5,3.5 20.5,14.5' -draw 'rectangle 9.5,6.5 17.5,17.5' \
        -fill '#404040' -stroke none -draw "polygon $2"
}
group "$left/pageIconExpand.png" '1,7 7,7 4,11'
group "$left/pageIconUnexpand.png" '2,6 6,9 2,12'

# Lock switch, 17x14: a closed padlock, and an open one in light grey.
status="$app/SymbolStatus/images/SymbolStatus"
draw 17x14 "$status/locked.png" -fill none -stroke '#404040' -strokewidth 1.5 \
    -draw 'arc 5,1 12,10 180,360' -draw 'line 5,5.5 5,7' -draw 'line 12,5.5 12,7' \
    -fill '#404040' -stroke none -draw 'rectangle 3,7 14,13'
draw 17x14 "$status/unLocked.png" -fill none -stroke '#a0a0a0' -strokewidth 1.5 \
    -draw 'arc 8,0 15,9 180,360' -draw 'line 15,4.5 15,6' \
    -fill none -stroke '#a0a0a0' -strokewidth 1 -draw 'rectangle 2.5,7.5 12.5,12.5'

# Drop marker arrow head, 10x10: a black triangle pointing down; the layer list turns it to
# point at the line from both ends.
draw 10x10 "$app/images/downdrop.png" -fill black -stroke none -draw 'polygon 1,2 9,2 5,8'
