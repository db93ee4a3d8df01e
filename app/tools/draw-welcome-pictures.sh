#!/bin/sh
# Draws the pictures of the welcome dialog and the small dialogs with ImageMagick: the framed
# background of the large dialogs, the welcome caption, its close cross, the delete button of a
# recent document, the program's logo and the turning loading mark. Run from anywhere; writes
# into app/Dialog/images, app/Welcome/images and app/Store/images.
set -eu
app=$(cd "$(dirname "$0")/.." && pwd)
strip="-strip -define png:exclude-chunks=date,time"

# Background of the large dialogs and the framed dialogs: a white panel with a grey edge from
# 16 pixels in at the top and left to 42 pixels in at the right and bottom, so that the title
# and content (17 pixels in, 43 pixels short of the right and bottom) fill it, over a soft
# shadow cast down and right; drawn as a 240x260 nine-patch whose borders (50 at the left and
# top, 90 at the right and bottom) keep the corners and the shadow.
convert -size 240x260 xc:none \
    -fill 'rgba(0,0,0,0.4)' -draw 'roundrectangle 18,20 205,228 7,7' -channel A -blur 0x6 +channel \
    -fill white -stroke '#b0b0b0' -draw 'roundrectangle 16,16 198,218 4,4' \
    $strip "$app/Dialog/images/FavorityDialog/background.png"

# Welcome caption: a dark band 1399x50 with a thin light line at the bottom and the logo mark
# (three rising bars) at the left; the window is dragged by it.
convert -size 1399x50 gradient:'#4a5560-#36404a' \
    -fill '#8fb7d9' -draw 'rectangle 0,48 1398,49' \
    -fill '#f2a33a' -draw 'rectangle 20,28 27,38' -draw 'rectangle 31,20 38,38' \
    -draw 'rectangle 42,12 49,38' \
    $strip "$app/Welcome/images/Welcome/DialogTitle.png"

# Close cross of the welcome caption, light on the dark band.
convert -size 45x45 xc:none -stroke '#f0f0f0' -strokewidth 3 \
    -draw 'line 15,15 30,30' -draw 'line 30,15 15,30' \
    $strip "$app/Welcome/images/Welcome/close.png"

# Delete button of a recent document: a white cross on a red disc.
convert -size 23x23 xc:none -fill '#d9433a' -draw 'circle 11,11 11,1' \
    -stroke white -strokewidth 2 -draw 'line 7,7 15,15' -draw 'line 15,7 7,15' \
    $strip "$app/Welcome/images/Welcome/deleteOne.png"

# Logo of the about box: the three rising bars on a blue rounded square.
convert -size 96x96 xc:none -fill '#2f6fb0' -draw 'roundrectangle 2,2 93,93 16,16' \
    -fill '#f2a33a' -draw 'rectangle 18,56 32,78' -draw 'rectangle 40,38 54,78' \
    -draw 'rectangle 62,20 76,78' \
    $strip "$app/Dialog/images/logo.png"

# Loading mark: an open ring with a darker head, turned by the dialogs while they wait.
convert -size 32x32 xc:none -fill none -stroke '#c8c8c8' -strokewidth 4 \
    -draw 'arc 4,4 27,27 0,270' -stroke '#4a7fc1' -draw 'arc 4,4 27,27 200,270' \
    $strip "$app/Store/images/Store/loading.png"
