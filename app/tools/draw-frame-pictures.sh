#!/bin/sh
# Draws the pictures of the page view frame, the tools column and the status bar with
# ImageMagick: the layout toolbar's icons, the tool icons, the dock switches, the zoom
# slider's groove and handle, and the check mark of the unit menu. Run from anywhere; writes
# into the app's image folders.
set -eu
. "$(dirname "$0")/draw-common.sh"

# --- Layout toolbar: 20x20 dark glyphs ---
layout="$app/MainExplorer/images/MainToolBar/layout"
ink="-fill #3c3c3c -stroke none"
line="-fill none -stroke #3c3c3c -strokewidth 2"
bar="-fill #6f8fb8 -stroke none"

draw 20x20 "$layout/alignLeft.png" $ink -draw 'rectangle 2,1 3,18' $bar -draw 'rectangle 5,4 16,8' -draw 'rectangle 5,11 12,15'
draw 20x20 "$layout/alignHorizontal.png" $ink -draw 'rectangle 9,1 10,18' $bar -draw 'rectangle 3,4 16,8' -draw 'rectangle 5,11 14,15'
draw 20x20 "$layout/alignRight.png" $ink -draw 'rectangle 16,1 17,18' $bar -draw 'rectangle 3,4 14,8' -draw 'rectangle 7,11 14,15'
draw 20x20 "$layout/alignTop.png" $ink -draw 'rectangle 1,2 18,3' $bar -draw 'rectangle 4,5 8,16' -draw 'rectangle 11,5 15,12'
draw 20x20 "$layout/alignVertical.png" $ink -draw 'rectangle 1,9 18,10' $bar -draw 'rectangle 4,3 8,16' -draw 'rectangle 11,5 15,14'
draw 20x20 "$layout/alignBottom.png" $ink -draw 'rectangle 1,16 18,17' $bar -draw 'rectangle 4,3 8,14' -draw 'rectangle 11,7 15,14'
draw 20x20 "$layout/layoutHorizontal.png" $bar -draw 'rectangle 1,5 5,14' -draw 'rectangle 8,5 12,14' -draw 'rectangle 15,5 19,14'
draw 20x20 "$layout/layoutVertical.png" $bar -draw 'rectangle 5,1 14,5' -draw 'rectangle 5,8 14,12' -draw 'rectangle 5,15 14,19'
draw 20x20 "$layout/layoutCenterHorizontal.png" $ink -draw 'rectangle 1,9 19,10' $bar -draw 'rectangle 1,5 5,14' -draw 'rectangle 8,3 12,16' -draw 'rectangle 15,6 19,13'
draw 20x20 "$layout/layoutCenterVertical.png" $ink -draw 'rectangle 9,1 10,19' $bar -draw 'rectangle 5,1 14,5' -draw 'rectangle 3,8 16,12' -draw 'rectangle 6,15 13,19'
draw 20x20 "$layout/orderForward.png" -fill '#b7b7b7' -draw 'rectangle 7,7 18,18' $bar -draw 'rectangle 2,2 13,13'
draw 20x20 "$layout/orderBack.png" $bar -draw 'rectangle 7,7 18,18' -fill '#b7b7b7' -draw 'rectangle 2,2 13,13'
draw 20x20 "$layout/orderTop.png" $ink -draw 'rectangle 2,1 17,2' -fill '#b7b7b7' -draw 'rectangle 8,8 18,18' $bar -draw 'rectangle 2,4 12,14'
draw 20x20 "$layout/orderBottom.png" $ink -draw 'rectangle 2,17 17,18' $bar -draw 'rectangle 8,5 18,15' -fill '#b7b7b7' -draw 'rectangle 2,1 12,11'
draw 20x20 "$layout/rotate90.png" $line -draw 'arc 3,3 17,17 180,450' $ink -draw 'polygon 10,0 15,3 10,6'
draw 20x20 "$layout/invertRotate90.png" $line -draw 'arc 3,3 17,17 90,360' $ink -draw 'polygon 10,0 5,3 10,6'
draw 20x20 "$layout/rotate180.png" $line -draw 'arc 3,3 17,17 0,180' $ink -draw 'polygon 0,10 6,10 3,6'
draw 20x20 "$layout/leftRightMirror.png" $ink -draw 'rectangle 9,1 10,18' $bar -draw 'polygon 7,3 7,16 1,16' -fill '#b7b7b7' -draw 'polygon 12,3 12,16 18,16'
draw 20x20 "$layout/upDownMirror.png" $ink -draw 'rectangle 1,9 18,10' $bar -draw 'polygon 3,7 16,7 16,1' -fill '#b7b7b7' -draw 'polygon 3,12 16,12 16,18'
draw 20x20 "$layout/eqWidth.png" $bar -draw 'rectangle 3,2 16,7' -draw 'rectangle 3,11 16,18' $ink -draw 'rectangle 2,9 17,9'
draw 20x20 "$layout/eqHeight.png" $bar -draw 'rectangle 2,3 7,16' -draw 'rectangle 11,3 18,16' $ink -draw 'rectangle 9,2 9,17'
draw 20x20 "$layout/eqSize.png" $bar -draw 'rectangle 2,2 8,8' -draw 'rectangle 11,11 17,17' -fill '#b7b7b7' -draw 'rectangle 11,2 17,8' -draw 'rectangle 2,11 8,17'

# --- Tools column: 32x32 glyphs ---
tools="$app/LeftDockBar/images/LeftDockBar"
draw 32x32 "$tools/select.png" -fill '#2f2f2f' -stroke white -draw 'polygon 9,4 9,26 14,21 18,29 21,28 17,20 24,20'
draw 32x32 "$tools/pan.png" -fill '#2f2f2f' -draw 'roundrectangle 8,13 24,28 4,4' -draw 'rectangle 8,7 11,16' -draw 'rectangle 12,4 15,15' -draw 'rectangle 16,5 19,15' -draw 'rectangle 20,8 23,16'
draw 32x32 "$tools/formatBrush.png" -fill '#2f2f2f' -draw 'rectangle 6,4 26,12' -draw 'rectangle 15,12 17,18' -fill '#c07a2c' -draw 'rectangle 13,18 19,28'
draw 32x32 "$tools/clipper.png" -fill '#2f2f2f' -draw 'rectangle 8,3 10,24' -draw 'rectangle 8,22 29,24' -draw 'rectangle 3,8 24,10' -draw 'rectangle 22,8 24,29'
draw 32x32 "$tools/mattingPixel.png" -fill '#6f8fb8' -draw 'circle 16,16 16,6' -fill none -stroke '#2f2f2f' -strokewidth 2 -draw 'stroke-dasharray 3 3 rectangle 3,3 29,29'
draw 32x32 "$tools/smartShapeCreatorTH.png" -fill '#6f8fb8' -draw 'polygon 16,4 28,26 4,26' -fill none -stroke '#2f2f2f' -strokewidth 2 -draw 'stroke-dasharray 3 3 rectangle 2,2 30,30'
# The map editor: a folded map sheet under a four-way move arrow.
draw 32x32 "$tools/mapEditor.png" -fill '#8cc4e8' -stroke '#2f2f2f' -strokewidth 1 -draw 'polygon 3,7 11,4 21,7 29,4 29,25 21,28 11,25 3,28' -stroke none -fill '#5a9e48' -draw 'polygon 5,11 10,9 12,15 9,21 5,19' -draw 'polygon 22,10 27,9 27,17 23,20' -fill none -stroke '#2f2f2f' -strokewidth 0.8 -draw 'line 11,4 11,25' -draw 'line 21,7 21,28' -fill '#2f2f2f' -stroke white -strokewidth 1 -draw 'polygon 16,8 19,12 17,12 17,15 20,15 20,13 24,16 20,19 20,17 17,17 17,20 19,20 16,24 13,20 15,20 15,17 12,17 12,19 8,16 12,13 12,15 15,15 15,12 13,12'
# The symbol merge tool: a small picture carried by an arrow into a dashed frame.
draw 32x32 "$tools/symbolMerge.png" -fill none -stroke '#2f2f2f' -strokewidth 2 -draw 'stroke-dasharray 3 2 rectangle 13,13 29,29' -stroke none -fill '#6f8fb8' -draw 'rectangle 2,2 12,10' -fill '#5a9e48' -draw 'polygon 2,10 6,5 9,8 12,4 12,10' -fill '#2f2f2f' -draw 'polygon 9,13 19,17 15,18 21,24 19,26 13,20 12,24'

# --- Status bar switches: normal, hover, press; the "2" pictures mark the shown panel ---
status="$app/MainStatusBar/images/MainStatusBar"
for state in "" Hover Press; do
    case $state in
    Hover) tint='#5a5a5a' ;;
    Press) tint='#1e1e1e' ;;
    *) tint='#3c3c3c' ;;
    esac
    draw 24x24 "$status/resource$state.png" -fill "$tint" -draw 'rectangle 3,3 10,10' -draw 'rectangle 13,3 20,10' -draw 'rectangle 3,13 10,20' -draw 'rectangle 13,13 20,20'
    draw 24x24 "$status/2resource$state.png" -fill '#2f6fc0' -draw 'roundrectangle 0,0 23,23 4,4' -fill white -draw 'rectangle 4,4 10,10' -draw 'rectangle 13,4 19,10' -draw 'rectangle 4,13 10,19' -draw 'rectangle 13,13 19,19'
    draw 24x24 "$status/layer$state.png" -fill "$tint" -draw 'polygon 12,3 21,8 12,13 3,8' -fill none -stroke "$tint" -strokewidth 2 -draw 'polyline 3,12 12,17 21,12' -draw 'polyline 3,16 12,21 21,16'
    draw 24x24 "$status/2layer$state.png" -fill '#2f6fc0' -draw 'roundrectangle 0,0 23,23 4,4' -fill white -draw 'polygon 12,4 20,8 12,12 4,8' -fill none -stroke white -strokewidth 2 -draw 'polyline 4,12 12,16 20,12' -draw 'polyline 4,15 12,19 20,15'
done

# --- Zoom slider: groove and handle; the unit menu's check mark ---
images="$app/images"
draw 140x2 "$images/progress-background.png" -fill '#9a9a9a' -draw 'rectangle 0,0 139,1'
draw 13x18 "$images/slider-handle.png" -fill '#f2f2f2' -stroke '#6a6a6a' -draw 'polygon 0,0 12,0 12,11 6,17 0,11'
draw 13x18 "$images/slider-handleHover.png" -fill white -stroke '#3c3c3c' -draw 'polygon 0,0 12,0 12,11 6,17 0,11'
draw 13x18 "$images/slider-handlePress.png" -fill '#cfcfcf' -stroke '#2f2f2f' -draw 'polygon 0,0 12,0 12,11 6,17 0,11'
draw 12x12 "$app/MainExplorer/images/check.png" -fill none -stroke '#2f2f2f' -strokewidth 2 -draw 'polyline 1,6 4,10 11,2'
