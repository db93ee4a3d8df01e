#!/bin/sh
# Draws the title bar's own pictures with ImageMagick: the logo, the minimise, maximise,
# restore and close buttons (normal, hover and press states) and the menus' check mark.
# Run from anywhere; writes into app/MainTitleBar/images/MainTitleBar.
set -eu
images=$(cd "$(dirname "$0")/../MainTitleBar/images/MainTitleBar" && pwd)
mkdir -p "$images/SystemToolBar" "$images/MenuBar"
strip="-strip -define png:exclude-chunks=date,time"

# Logo: a rounded blue square with a white page and a folded corner.
convert -size 24x24 xc:none -fill '#2f6db5' -draw 'roundrectangle 0,0 23,23 5,5' \
    -fill white -draw 'polygon 7,5 14,5 17,8 17,18 7,18' \
    -fill '#9cbde6' -draw 'polygon 14,5 14,8 17,8' $strip "$images/logo.png"

# System buttons, 30x30: a glyph on a transparent, light grey (hover) or darker grey (press)
# ground; the close button turns red under the mouse.
button() {
    name=$1; hover=$2; press=$3; shift 3
    for state in "" Hover Press; do
        case $state in
            "") ground=none; ink='#333333' ;;
            Hover) ground=$hover; ink='#111111' ;;
            Press) ground=$press; ink=black ;;
        esac
        if [ "$name" = close ] && [ -n "$state" ]; then ink=white; fi
        convert -size 30x30 xc:"$ground" -fill none -stroke "$ink" -strokewidth 1 \
            "$@" $strip "$images/SystemToolBar/$name$state.png"
    done
}
button min '#d0d0d0' '#b0b0b0' -draw 'line 10,15 20,15'
button max '#d0d0d0' '#b0b0b0' -draw 'rectangle 10,10 20,20'
button restore '#d0d0d0' '#b0b0b0' -draw 'rectangle 9,12 18,21' \
    -draw 'polyline 12,12 12,9 21,9 21,18 18,18'
button close '#e04343' '#b82a2a' -draw 'line 10,10 20,20' -draw 'line 20,10 10,20'

# Check mark of a checked menu entry, 16x16.
convert -size 16x16 xc:none -fill none -stroke '#202020' -strokewidth 2 \
    -draw 'polyline 3,8 7,12 13,4' $strip "$images/MenuBar/check.png"
