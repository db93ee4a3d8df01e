#!/usr/bin/env bash
# Draws the project's own pictures of the background, frame and blender templates and of the
# starter frame package with ImageMagick, into the library sources. Run it again after
# changing a drawing; the PNG files it writes are committed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tpl="$here/Template/systemLibrary/Template"
pkg="$here/Resource/Packages/6D48150A-2D7D-4446-9D19-547CE85848B4"

# No time stamps or other metadata, so an unchanged drawing gives the same bytes.
png() { convert "$@" -strip -define png:exclude-chunks=date,time "${@: -1}"; }
draw() { # draw OUT SIZE BACKGROUND DRAW-ARGS...
    local out=$1 size=$2 bg=$3
    shift 3
    mkdir -p "$(dirname "$out")"
    convert -size "$size" "xc:$bg" "$@" -strip -define png:exclude-chunks=date,time "$out"
}

# --- Backgrounds (48 x 48 icons) ---
bg="$tpl/Background"
# None: a chequerboard crossed out in red.
convert -size 48x48 pattern:checkerboard -fill none -stroke '#d03030' -strokewidth 3 \
    -draw 'line 4,44 44,4' -stroke '#606060' -strokewidth 1 -draw 'rectangle 0,0 47,47' \
    -strip -define png:exclude-chunks=date,time "$bg/318D064C-ACC8-4BBA-84C9-F8B48EF6170D/icon.png"
draw "$bg/EA843419-44BB-4DF5-8E4F-BE53AE99D1A4/icon.png" 48x48 '#4a7fc1' \
    -fill none -stroke '#606060' -draw 'rectangle 0,0 47,47'
convert -size 48x48 gradient:'#ffffff-#4a7fc1' -fill none -stroke '#606060' \
    -draw 'rectangle 0,0 47,47' -strip -define png:exclude-chunks=date,time \
    "$bg/BA5F4F01-6006-4DD6-8E90-B98EEBC1BEB8/icon.png"
# Picture: a sky, a sun and two hills.
convert -size 48x48 gradient:'#9cc8f0-#e8f4ff' -fill '#f0c020' -stroke none \
    -draw 'circle 34,13 34,19' -fill '#4f9a40' -draw 'polygon 0,47 0,32 14,20 30,36 30,47' \
    -fill '#3a7a30' -draw 'polygon 16,47 32,26 47,38 47,47' -fill none -stroke '#606060' \
    -draw 'rectangle 0,0 47,47' -strip -define png:exclude-chunks=date,time \
    "$bg/F1810F8C-D078-4767-89D1-3B172A25AD04/icon.png"

# --- Frames ---
fr="$tpl/Frame"
photo="$fr/D05478DA-8C2C-47A9-B726-CD2B98186FC2"
mask="$fr/E6D23673-F204-45B8-990D-19A04B7680C9"
# The photo frame's own border picture: 64 x 64, a 16-pixel wooden border with a light inner
# edge around a transparent middle (border widths 16).
draw "$photo/border.png" 64x64 none \
    -fill '#8a5a2b' -draw 'rectangle 0,0 63,63' \
    -fill '#b07a40' -draw 'rectangle 3,3 60,60' \
    -fill '#e8d2a0' -draw 'rectangle 13,13 50,50' \
    -alpha set -region 36x36+14+14 -alpha transparent +region
draw "$photo/icon.png" 48x48 none \
    -fill '#8a5a2b' -draw 'rectangle 2,6 45,41' -fill '#e8d2a0' -draw 'rectangle 9,13 38,34' \
    -fill '#9cc8f0' -draw 'rectangle 11,15 36,32' -fill '#4f9a40' \
    -draw 'polygon 11,32 20,22 28,29 36,24 36,32'
# The mask frame's own mask: a white ellipse on transparent, 128 x 128.
draw "$mask/mask.png" 128x128 none -fill white -draw 'ellipse 64,64 62,62 0,360'
draw "$mask/icon.png" 48x48 none -fill '#3a3a3a' -draw 'rectangle 2,6 45,41' \
    -fill white -draw 'ellipse 24,24 17,14 0,360'

# --- Blenders: two overlapping discs, the region each blender keeps in blue ---
bl="$tpl/Blender"
discs() { # discs OUT LOWER-FILL UPPER-FILL [clip...]
    local out=$1
    draw "$out" 48x48 none -stroke '#404040' -strokewidth 1.5 \
        -fill "$2" -draw 'circle 18,24 18,8' -fill "$3" -draw 'circle 30,24 30,8'
}
# Union: both discs filled.
draw "$bl/F3E8D623-E874-4E24-AFB5-FC87C73D18E9/icon.png" 48x48 none -fill '#4a7fc1' \
    -stroke '#404040' -strokewidth 1.5 -draw 'circle 18,24 18,8' -draw 'circle 30,24 30,8' \
    -stroke none -draw 'circle 18,24 18,9.2'
# Intersection, lower without upper, upper without lower: drawn from masks.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 48x48 xc:black -fill white -draw 'circle 18,24 18,8' "$tmp/lower.png"
convert -size 48x48 xc:black -fill white -draw 'circle 30,24 30,8' "$tmp/upper.png"
outline() {
    convert -size 48x48 xc:none -fill none -stroke '#404040' -strokewidth 1.5 \
        -draw 'circle 18,24 18,8' -draw 'circle 30,24 30,8' "$tmp/outline.png"
}
outline
region() { # region OUT MASK
    convert -size 48x48 xc:'#4a7fc1' "$2" -alpha off -compose copy-opacity -composite \
        "$tmp/outline.png" -compose over -composite -strip \
        -define png:exclude-chunks=date,time "$1"
}
convert "$tmp/lower.png" "$tmp/upper.png" -compose multiply -composite "$tmp/and.png"
convert "$tmp/lower.png" "$tmp/upper.png" -compose minus_src -composite "$tmp/lnotu.png"
convert "$tmp/upper.png" "$tmp/lower.png" -compose minus_src -composite "$tmp/unotl.png"
region "$bl/FFD62DE3-D2D5-4419-8438-643294FD2961/icon.png" "$tmp/and.png"
region "$bl/EFB62E5F-870E-44F2-B03F-B59DAE0F21FB/icon.png" "$tmp/lnotu.png"
region "$bl/5470E4E4-2AF5-4FD7-B917-F08DA16286BF/icon.png" "$tmp/unotl.png"

# --- The starter frame package ---
pf="$pkg/PhotoFrame"
mf="$pkg/MaskFrame"
# Gold: a double gold line (border widths 12), stretched.
draw "$pf/E2102266-3EEC-4DFB-8C66-D29A402AB33C.png" 48x48 none \
    -fill '#b8902a' -draw 'rectangle 0,0 47,47' -fill '#f0d070' -draw 'rectangle 2,2 45,45' \
    -fill '#b8902a' -draw 'rectangle 5,5 42,42' -fill '#f8e8a8' -draw 'rectangle 9,9 38,38' \
    -alpha set -region 24x24+12+12 -alpha transparent +region
# Film: a dark strip with sprocket holes (border widths 16), repeated as stamps.
draw "$tmp/film.png" 64x64 '#202020' -fill '#f4f4f4' \
    -draw 'roundrectangle 3,3 10,10 2,2' -draw 'roundrectangle 19,3 26,10 2,2' \
    -draw 'roundrectangle 37,3 44,10 2,2' -draw 'roundrectangle 53,3 60,10 2,2' \
    -draw 'roundrectangle 3,53 10,60 2,2' -draw 'roundrectangle 19,53 26,60 2,2' \
    -draw 'roundrectangle 37,53 44,60 2,2' -draw 'roundrectangle 53,53 60,60 2,2' \
    -draw 'roundrectangle 3,19 10,26 2,2' -draw 'roundrectangle 3,37 10,44 2,2' \
    -draw 'roundrectangle 53,19 60,26 2,2' -draw 'roundrectangle 53,37 60,44 2,2'
convert "$tmp/film.png" -alpha set -region 32x32+16+16 -alpha transparent +region -strip \
    -define png:exclude-chunks=date,time "$pf/EFAABC4F-797A-4F09-8488-8A65B7DB6A58.png"
# Instant photo: a white border, wider at the bottom (top, left, right 8; bottom 20).
draw "$pf/09FBFAEA-3B6E-4430-96BA-6696E3E5A35F.png" 48x60 none \
    -fill '#c8c8c8' -draw 'rectangle 0,0 47,59' -fill '#fcfcfa' -draw 'rectangle 1,1 46,58' \
    -alpha set -region 32x32+8+8 -alpha transparent +region
# Its mask: rounded corners for the photo inside.
draw "$pf/09FBFAEA-3B6E-4430-96BA-6696E3E5A35F_mask.png" 64x64 black \
    -fill white -draw 'roundrectangle 0,0 63,63 10,10'
# Masks: a heart, a star and a soft-edged oval, white on transparent.
draw "$mf/6E2A8D72-42F8-4AFD-AEAB-435D1EFD7C87.png" 128x128 none -fill white \
    -draw 'circle 40,46 40,14' -draw 'circle 88,46 88,14' \
    -draw 'polygon 11,58 64,120 117,58 64,40'
draw "$mf/0CBABD00-DD27-460A-8303-B2F6F9DD139B.png" 128x128 none -fill white \
    -draw 'polygon 64,4 79,46 124,46 88,73 101,118 64,92 27,118 40,73 4,46 49,46'
convert -size 128x128 xc:none -fill white -draw 'ellipse 64,64 50,40 0,360' -blur 0x8 \
    -strip -define png:exclude-chunks=date,time "$mf/BD839D9A-7409-40E0-9B7C-51DCB2A3BC23.png"
# The package icon.
draw "$pkg/icon.png" 64x64 none -fill '#8a5a2b' -draw 'rectangle 4,10 59,53' \
    -fill '#e8d2a0' -draw 'rectangle 11,17 52,46' -fill '#9cc8f0' -draw 'rectangle 13,19 50,44' \
    -fill white -draw 'ellipse 31,31 10,8 0,360'
