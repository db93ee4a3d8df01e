#!/bin/sh
# Draws the pictures of the property strip and its decoration editors with ImageMagick: the
# delete corner, the effect list's title bands, trash and visibility switch, the add mark, and
# the frame kind buttons. Run from anywhere; writes into the app's image folders.
set -eu
. "$(dirname "$0")/draw-common.sh"

# Delete corner: a dark cross, 12x12.
draw 12x12 "$app/images/delete.png" -fill none -stroke '#505050' -strokewidth 2 \
    -draw 'line 2,2 9,9' -draw 'line 9,2 2,9'

# Effect list title bands, 270x34: a light grey band, and a blue one for the selection.
docker="$app/Docker/images/Docker"
mkdir -p "$docker"
convert -size 34x270 gradient:'#f4f4f4'-'#dcdcdc' -rotate 90 -rotate 90 -rotate 90 \
    -fill none -stroke '#c4c4c4' -draw 'line 0,33 269,33' $strip "$docker/gradientActionItem.png"
convert -size 34x270 gradient:'#dbe8f8'-'#b9d0ee' -rotate 90 -rotate 90 -rotate 90 \
    -fill none -stroke '#8fb0dc' -draw 'line 0,33 269,33' $strip \
    "$docker/gradientActionItemHover.png"

# Trash can, 20x20, normal and hovered.
trash() {
    draw 20x20 "$2" -fill none -stroke "$1" -strokewidth 1.5 \
        -draw 'line 4,5 16,5' -draw 'line 8,3 12,3' -draw 'polyline 5,6 6,17 14,17 15,6' \
        -draw 'line 8,8 8,15' -draw 'line 12,8 12,15'
}
trash '#606060' "$docker/actionTrash.png"
trash '#a70000' "$docker/actionTrashHover.png"

# Visibility switch, 17x14: an open eye, and a struck-through one.
status="$app/SymbolStatus/images/SymbolStatus"
draw 17x14 "$status/display.png" -fill none -stroke '#404040' -strokewidth 1.5 \
    -draw 'bezier 1,7 8,0 16,7' -draw 'bezier 1,7 8,14 16,7' \
    -fill '#404040' -stroke none -draw 'circle 8.5,7 8.5,9.5'
draw 17x14 "$status/hide.png" -fill none -stroke '#a0a0a0' -strokewidth 1.5 \
    -draw 'bezier 1,7 8,0 16,7' -draw 'bezier 1,7 8,14 16,7' -draw 'line 2,13 15,1'

# Add mark, 14x14: a plus in a circle.
draw 14x14 "$app/ManagerDialog/images/ManagerDialog/add-new.png" \
    -fill '#3a7bd5' -stroke none -draw 'circle 7,7 7,0.5' \
    -fill white -draw 'rectangle 3,6 10,7' -draw 'rectangle 6,3 7,10'

# Frame kind buttons, 24x24: a stamp border (small squares round the edge), a stretched
# border (a thick frame), a centred picture, and a mask (a white ellipse on grey).
left="$app/LeftDockBar/images/LeftDockBar"
draw 24x24 "$left/photoRepeat.png" -fill '#505050' -stroke none \
    -draw 'rectangle 2,2 5,5' -draw 'rectangle 8,2 11,5' -draw 'rectangle 14,2 17,5' \
    -draw 'rectangle 18,8 21,11' -draw 'rectangle 18,14 21,17' -draw 'rectangle 18,18 21,21' \
    -draw 'rectangle 12,18 15,21' -draw 'rectangle 6,18 9,21' -draw 'rectangle 2,12 5,15' \
    -draw 'rectangle 2,6 5,9' -draw 'rectangle 18,2 21,5' -draw 'rectangle 2,18 5,21'
draw 24x24 "$left/photoStretch.png" -fill none -stroke '#505050' -strokewidth 4 \
    -draw 'rectangle 4,4 19,19'
draw 24x24 "$left/photoCenter.png" -fill none -stroke '#505050' -strokewidth 1 \
    -draw 'rectangle 2,2 21,21' -fill '#505050' -stroke none -draw 'rectangle 8,8 15,15'
draw 24x24 "$left/maskFrame.png" -fill '#707070' -stroke none -draw 'rectangle 2,2 21,21' \
    -fill white -draw 'ellipse 12,12 7,5 0,360'
