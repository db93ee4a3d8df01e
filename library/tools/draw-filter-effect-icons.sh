#!/usr/bin/env bash
# Draws the icons of the threshold, transparency, reverse, curve, levels, style and blur effect
# templates with ImageMagick, into the library sources: one small landscape of our own, shown
# through the effect each icon stands for. Run it again after changing a drawing; the PNG
# files it writes are committed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/effect-icons-common.sh"

icon() { # icon GUID IMAGEMAGICK-OPERATIONS...
    local guid=$1
    shift
    out "$base" "$@" "${frame[@]}" "$fx/$guid/icon.png"
}

# Adjustments.
icon 5FD0F770-14BF-4811-BD21-683D5801B320 -colorspace Gray -threshold 55% -colorspace sRGB
convert -size 112x84 pattern:checkerboard "$work/checks.png"
convert "$work/checks.png" \( "$base" -alpha set -channel A -evaluate set 55% +channel \) \
    -composite "$work/transparent.png"
out "$work/transparent.png" "${frame[@]}" \
    "$fx/DB2BEA3B-6B7B-4812-98AC-A7AF400487C0/icon.png"
icon 34DF5EF0-AFD0-4666-8D1C-5277996B577C -negate
icon BEDC9974-EDA8-4178-9878-D4159818A5FE -sigmoidal-contrast 6,50% \
    -fill none -stroke white -strokewidth 2 -draw 'bezier 6,78 40,80 72,4 106,6'
icon 7C6D0D41-E402-4C94-B307-2DAC16DB97D5 -level 25%,80%,1.0 \
    -stroke none -fill '#202020c0' -draw 'polygon 56,80 64,70 72,74 80,62 88,70 96,60 104,72 108,80'

# Styles.
icon 6482B210-5708-4F23-AE77-BEDA1F65C42A -sepia-tone 80%
icon 3C85AF37-0C09-4822-8F94-C69D256A64E7 -colorspace Gray -emboss 1 -colorspace sRGB
icon 338FB26B-2528-4ADF-A64F-0A7C32B0FDEA -scale 14x11 -scale 112x84!

# Blurs.
icon 7861A95A-40B0-4750-B387-80F73C2EDCEB -swirl 160
icon 7AFB7C59-6EEE-4226-935E-76E70B5F7A4F -motion-blur 0x6+0
icon 490A6B3F-60D7-44C1-85E4-202EECF30D37 \( +clone -distort SRT 1.15,0 \) \
    \( -clone 0 -distort SRT 1.08,0 \) -evaluate-sequence mean
icon 62D826CD-34FC-4E8F-B811-C0DC8A4B74E2 -blur 0x3
icon E9EDF425-44D6-4D34-B875-A82BB68814DB -rotational-blur 12
convert "$base" \( -size 112x84 xc:black -fill white -draw 'rectangle 14,14 97,69' -blur 0x8 \) \
    -alpha off -compose CopyOpacity -composite "$work/feather.png"
convert "$work/checks.png" "$work/feather.png" -composite "$work/feathered.png"
out "$work/feathered.png" "${frame[@]}" \
    "$fx/A5C7A41F-750E-41A2-9F15-E7106781F360/icon.png"
