#!/bin/sh
# Draws the pictures of the resource manager and favourites dialogs with ImageMagick: the eye
# of a visible and of a hidden package, the check box of a grid item, the close button in its
# three states, the title plate and the system icons a package can take. Run from anywhere;
# writes into app/ManagerDialog/images and app/Dialog/images.
set -eu
app=$(cd "$(dirname "$0")/.." && pwd)
strip="-strip -define png:exclude-chunks=date,time"
out="$app/ManagerDialog/images/ManagerDialog"
icons="$app/ManagerDialog/images/DefaultResourceIcon"
mkdir -p "$out" "$icons"

# Open eye (visible package) and the same eye struck through (hidden package), 16x16.
convert -size 16x16 xc:none -fill none -stroke '#404040' -strokewidth 1.5 \
    -draw 'ellipse 8,8 7,4 0,360' -fill '#404040' -draw 'circle 8,8 8,6' \
    $strip "$out/display.png"
convert -size 16x16 xc:none -fill none -stroke '#9a9a9a' -strokewidth 1.5 \
    -draw 'ellipse 8,8 7,4 0,360' -stroke '#c03030' -strokewidth 2 -draw 'line 2,14 14,2' \
    $strip "$out/hidden.png"

# Check box of a grid item: an empty box, and the tick laid over it when selected.
convert -size 18x18 xc:none -fill white -stroke '#808080' -draw 'rectangle 1,1 16,16' \
    $strip "$out/checkbox.png"
convert -size 18x18 xc:none -fill none -stroke '#2f6fb0' -strokewidth 2.5 \
    -draw 'polyline 4,9 8,13 14,4' $strip "$out/checkboxchecked.png"

# Close button: a grey cross, dark red on hover, darker when pressed.
for state in close:#707070:none closehover:white:#c84040 closepress:white:#902828; do
    name=${state%%:*}; rest=${state#*:}; cross=${rest%%:*}; back=${rest#*:}
    convert -size 30x30 xc:"$back" -stroke "$cross" -strokewidth 2 \
        -draw 'line 9,9 21,21' -draw 'line 21,9 9,21' $strip "$out/$name.png"
done

# Title plate of the favourites and manager windows: a light band with a darker base line,
# drawn as a nine-patch (borders 50, 10, 50, 10).
convert -size 120x43 gradient:'#e4e4e4-#d2d2d2' -fill '#a9a9a9' -draw 'rectangle 0,42 119,42' \
    $strip "$app/Dialog/images/FavorityDialog/title.png"

# System icons, 64x64: a coloured rounded square with a simple mark for each kind.
draw_icon() {
    name=$1; colour=$2; shift 2
    convert -size 64x64 xc:none -fill "$colour" -draw 'roundrectangle 2,2 61,61 10,10' \
        -fill none -stroke white -strokewidth 3 "$@" $strip "$icons/$name.png"
}
draw_icon file '#4a7fc1' -draw 'polyline 20,12 36,12 46,22 46,52 20,52 20,12' -draw 'polyline 36,12 36,22 46,22'
draw_icon shape '#d9833a' -draw 'circle 24,26 24,14' -draw 'rectangle 30,32 50,52'
draw_icon text '#5a5a5a' -draw 'line 16,16 48,16' -draw 'line 32,16 32,50'
draw_icon 3d '#7a52b3' -draw 'polyline 32,12 50,22 50,42 32,52 14,42 14,22 32,12' -draw 'polyline 14,22 32,32 50,22' -draw 'line 32,32 32,52'
draw_icon media '#c0392b' -fill white -draw 'polygon 24,18 46,32 24,46'
draw_icon table '#2e8b57' -draw 'rectangle 14,16 50,48' -draw 'line 14,27 50,27' -draw 'line 14,38 50,38' -draw 'line 32,16 32,48'
draw_icon page '#3a9ad9' -draw 'rectangle 18,12 46,52' -draw 'line 24,24 40,24' -draw 'line 24,32 40,32' -draw 'line 24,40 36,40'
draw_icon environment '#5b8c3a' -draw 'polyline 10,48 24,24 34,38 42,28 54,48 10,48' -draw 'circle 44,18 44,14'
draw_icon weather '#e0a31a' -draw 'circle 32,32 32,22' -draw 'line 32,8 32,14' -draw 'line 32,50 32,56' -draw 'line 8,32 14,32' -draw 'line 50,32 56,32'
draw_icon other '#8a8a8a' -fill white -draw 'circle 20,32 20,28' -draw 'circle 32,32 32,28' -draw 'circle 44,32 44,28'
