#!/usr/bin/env bash
# Draws the project's own pictures of the scale bar template with ImageMagick, into the library
# sources: its icon and one picture of each drawn bar type ("type<N>.png"), which its attribute
# panel shows. Run it again after changing a drawing; the PNG files it writes are committed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/Template/systemLibrary/Template/Visual/0BE43826-A3BA-434C-9562-9F8B6C6551DC"
font=DejaVu-Sans

# Every picture is written without time stamps or other metadata, so an unchanged drawing
# gives the same bytes.
picture() { # picture OUT ABOVE DRAW-ARGS...: a 72 x 22 bar picture
    local file=$1 above=$2
    shift 2
    local y=7
    [ "$above" = 1 ] || y=21
    convert -size 72x22 xc:white +antialias -stroke black -strokewidth 1 -fill none "$@" \
        -antialias -stroke none -fill '#303030' -font "$font" -pointsize 7 \
        -annotate +1+$y 0 -annotate +13+$y 1 -annotate +25+$y 2 -annotate +49+$y 4 \
        -annotate +55+$y km \
        -depth 8 -strip -define png:exclude-chunks=date,time "$out/$file"
}

# The bar runs from x 3 to 51: one centimetre is 12 pixels, a quarter 3. Bars with labels
# above stand from y 9 to 20, bars with labels below from 1 to 12.
x() { # x K: the x of position K (in quarters of a centimetre)
    echo $((3 + 3 * $1))
}
ticks() { # ticks TOP BOTTOM SHORT-TOP SHORT-BOTTOM: full ticks at 0, 2, 4, short between
    local args=()
    for k in 0 8 16; do
        args+=(-draw "line $(x $k),$1 $(x $k),$2")
    done
    for k in 2 4 6 10 12 14; do
        args+=(-draw "line $(x $k),$3 $(x $k),$4")
    done
    printf '%s\n' "${args[@]}"
}
mapfile -t t0 < <(ticks 9 20 12 20)
mapfile -t t1 < <(ticks 9 20 11 18)
mapfile -t t2 < <(ticks 1 12 1 9)

# 0: ticked line, labels above.
picture type0.png 1 -draw "line 3,20 51,20" "${t0[@]}"
# 1: ticked middle line, labels above.
picture type1.png 1 -draw "line 3,14 51,14" "${t1[@]}"
# 2: ticked line at the top, labels below.
picture type2.png 0 -draw "line 3,1 51,1" "${t2[@]}"
# 3: stepped outline, labels below.
picture type3.png 0 -draw "polyline 3,12 3,1 6,1 6,12 9,12 9,1 12,1 12,12 15,12 15,1 27,1 \
27,12 39,12 39,1 51,1 51,12"
# 4 and 5: black bar with white cells, labels above and below.
cells() { # cells TOP BOTTOM
    echo "-fill black -draw 'rectangle 3,$1 51,$2' -fill white -stroke none \
-draw 'rectangle 7,$(($1 + 2)) 8,$(($2 - 2))' -draw 'rectangle 13,$(($1 + 2)) 14,$(($2 - 2))' \
-draw 'rectangle 28,$(($1 + 2)) 38,$(($2 - 2))'"
}
eval "picture type4.png 1 $(cells 9 20)"
eval "picture type5.png 0 $(cells 1 12)"
# 6: hollow bar with dividers and a broken middle line, labels above.
picture type6.png 1 -fill white -draw "rectangle 3,9 51,20" \
    -draw "line 6,9 6,20" -draw "line 9,9 9,20" -draw "line 12,9 12,20" \
    -draw "line 15,9 15,20" -draw "line 27,9 27,20" -draw "line 39,9 39,20" \
    -draw "line 3,14 6,14" -draw "line 9,14 12,14" -draw "line 15,14 27,14" \
    -draw "line 39,14 51,14"
# 8 and 10: two-row checkered bars in either phase, labels above.
checkers() { # checkers FIRST SECOND: the rows (top 9 or middle 15) of the odd and even cells
    echo "-fill white -draw 'rectangle 3,9 51,20' -fill black \
-draw 'rectangle 3,$1 6,$(($1 + 5))' -draw 'rectangle 6,$2 9,$(($2 + 5))' \
-draw 'rectangle 9,$1 12,$(($1 + 5))' -draw 'rectangle 12,$2 15,$(($2 + 5))' \
-draw 'rectangle 15,$1 27,$(($1 + 5))' -draw 'rectangle 27,$2 39,$(($2 + 5))' \
-draw 'rectangle 39,$1 51,$(($1 + 5))'"
}
eval "picture type8.png 1 $(checkers 9 15)"
eval "picture type10.png 1 $(checkers 15 9)"

# The icon: a black and white bar with its labels on a white card.
convert -size 48x48 xc:none -fill '#ffffff' -stroke '#606060' -draw 'rectangle 2,12 45,35' \
    +antialias -stroke black -fill black -draw 'rectangle 6,22 41,29' -stroke none -fill white \
    -draw 'rectangle 11,24 14,27' -draw 'rectangle 19,24 23,27' -draw 'rectangle 28,24 34,27' \
    -antialias -fill '#303030' -font "$font" -pointsize 8 -annotate +4+20 0 -annotate +20+20 1 \
    -annotate +37+20 4 \
    -depth 8 -strip -define png:exclude-chunks=date,time "$out/icon.png"
