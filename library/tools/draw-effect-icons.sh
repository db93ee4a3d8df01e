#!/usr/bin/env bash
# Draws the icons of the gradient, mirror, shadow, reflection, slanted shadow, glow and colour
# adjustment effect templates with ImageMagick, into the library sources: a small landscape
# of our own, shown through the effect each icon stands for (the shadows and glows show it as
# a card on a plain ground). Run it again after changing a drawing; the PNG files it writes
# are committed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/effect-icons-common.sh"

# The landscape as a card, 56 x 42.
card="$work/card.png"
convert "$base" -resize 56x42! "$card"

icon() { # icon GUID IMAGEMAGICK-OPERATIONS...
    local guid=$1
    shift
    out "$base" "$@" "${frame[@]}" "$fx/$guid/icon.png"
}
picture() { # picture GUID FILE: a drawing made in the work folder
    out "$2" "${frame[@]}" "$fx/$1/icon.png"
}

# Effects.
convert -size 84x112 gradient:'#ff8a00-#6a00ff' -rotate -90 "$work/colours.png"
convert "$base" "$work/colours.png" -compose blend -define compose:args=50 -composite \
    "$work/gradient.png"
picture C6C39FCA-2B37-41BB-B1D8-C50DEECC3AD2 "$work/gradient.png"
icon 6764B37D-12E8-42FB-9AA1-89B7481F5FA5 -flop \
    -stroke '#ffffff' -strokewidth 1 -draw 'line 56,4 56,80'

# The drop shadow: a blurred dark copy of the card, offset down and right.
convert -size 112x84 xc:'#f4f4f4' \
    \( -size 112x84 xc:none -fill '#00000090' -draw 'rectangle 34,27 89,68' -blur 0x4 \) \
    -composite "$card" -geometry +26+19 -composite "$work/shadow.png"
picture D7022D89-D37E-4A1E-A91A-481092CAFB4B "$work/shadow.png"

# The reflection: the card, and under it its mirror image fading out.
convert "$card" -flip -crop 56x24+0+0 +repage \
    \( -size 56x24 gradient:'#ffffff80-#ffffff00' \) -alpha set -compose DstIn -composite \
    "$work/mirrored.png"
convert -size 112x84 xc:'#f4f4f4' "$card" -geometry +28+8 -composite \
    "$work/mirrored.png" -geometry +28+51 -composite "$work/reflection.png"
picture D24A2926-DC2B-4463-94AC-9210BBE5BDA9 "$work/reflection.png"

# The slanted shadow: a dark parallelogram leaning right behind the card's bottom edge.
convert -size 112x84 xc:'#f4f4f4' -fill '#00000060' \
    -draw 'polygon 10,76 66,76 104,40 48,40' "$card" -geometry +10+34 -composite \
    "$work/slanted.png"
picture 3E6F1EB8-9CC0-44C2-A234-50E7DB6F59CC "$work/slanted.png"

# The inner glow: a pale yellow haze along the inside of the card's edges.
convert -size 84x62 xc:black -fill white -draw 'rectangle 3,3 80,58' -blur 0x5 -negate \
    "$work/edge.png"
convert "$base" -resize 84x62! \( -size 84x62 xc:'#fff3a0' "$work/edge.png" \
    -alpha off -compose CopyOpacity -composite \) -compose over -composite "$work/inner.png"
convert -size 112x84 xc:'#f4f4f4' "$work/inner.png" -geometry +14+11 -composite \
    "$work/innerglow.png"
picture EDB83EC8-1FE5-4BA4-A368-1ECA30EA4B6E "$work/innerglow.png"

# The outer glow: a yellow halo round the card on a dark ground.
convert -size 112x84 xc:'#404040' \
    \( -size 112x84 xc:none -fill '#ffd400' -draw 'rectangle 24,17 87,66' -blur 0x6 \) \
    -composite "$card" -geometry +28+21 -composite "$work/outerglow.png"
picture E44C193A-C2FA-4572-9648-4AFA1404D23D "$work/outerglow.png"

# Adjustments.
icon 01CD8DBC-4AAE-4244-AFBC-EB4FEE0A6604 -brightness-contrast 10x30
icon B85CB606-C45C-477F-9DC8-A5AA1CF1A28D -channel R -evaluate multiply 1.2 \
    -channel B -evaluate multiply 0.8 +channel
icon 8B18CFE6-D462-4B04-A2CA-BD61FB64A2E3 -fill '#ec8a00' -colorize 35%
icon 80A62486-67C4-42B0-83EE-C6011EBA110F -modulate 100,170
icon 3A2DE472-7E05-4EFC-ABB7-CC9725BFF304 -posterize 3
