#!/usr/bin/env bash
# Draws the icons of the morph effect templates (free and projective transform, curve and arc
# morph, curve and arc tile) and of the texture effect with ImageMagick, into the library
# sources: a small landscape of our own, bent, tilted or repeated as each effect does it. Run
# it again after changing a drawing; the PNG files it writes are committed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/effect-icons-common.sh"

ground=(-size 112x84 xc:'#f4f4f4')

# Free transform: the picture bulged by its grid, with the nine points.
convert "$base" -resize 80x60! -background none -virtual-pixel transparent \
    -wave -10x160 "$work/wave.png"
convert "${ground[@]}" "$work/wave.png" -geometry +16+14 -composite \
    -stroke '#404040' -strokewidth 1 -fill none \
    -draw 'line 16,14 96,14' -draw 'line 16,46 96,46' -draw 'line 16,78 96,78' \
    -fill white -stroke black \
    -draw 'circle 16,14 19,14' -draw 'circle 56,14 59,14' -draw 'circle 96,14 99,14' \
    -draw 'circle 16,46 19,46' -draw 'circle 56,36 59,36' -draw 'circle 96,46 99,46' \
    -draw 'circle 16,78 19,78' -draw 'circle 56,68 59,68' -draw 'circle 96,78 99,78' \
    "$work/free.png"
out "$work/free.png" "${frame[@]}" "$fx/CDC10548-64B6-44AB-BDC1-18FBA658AB2A/icon.png"

# Projective transform: the picture tilted back, with its four corners.
convert "$base" -resize 80x60! -background none -virtual-pixel transparent \
    -distort Perspective '0,0 12,0  79,0 68,0  79,59 79,59  0,59 0,59' "$work/tilt.png"
convert "${ground[@]}" "$work/tilt.png" -geometry +16+14 -composite \
    -fill white -stroke black \
    -draw 'circle 28,14 31,14' -draw 'circle 84,14 87,14' \
    -draw 'circle 95,73 98,73' -draw 'circle 16,73 19,73' \
    "$work/projective.png"
out "$work/projective.png" "${frame[@]}" "$fx/0C8840B2-57C5-4F84-AC1B-E9C63CF3662C/icon.png"

# Curve morph: the picture bent along an S curve.
convert "$base" -resize 88x44! -background none -virtual-pixel transparent \
    -wave 12x88 "$work/curve.png"
convert "${ground[@]}" "$work/curve.png" -geometry +12+14 -composite \
    -fill none -stroke '#c00000' -strokewidth 1 -draw 'bezier 12,42 40,18 72,66 100,42' \
    "$work/curvemorph.png"
out "$work/curvemorph.png" "${frame[@]}" "$fx/AF5128F2-7DC9-4DF9-85B6-CB842AF27AA8/icon.png"

# Arc morph: the picture bent into an arch.
convert "$base" -resize 96x40! -background none -virtual-pixel transparent \
    -distort Arc 120 -resize 96x64 "$work/arch.png"
convert "${ground[@]}" "$work/arch.png" -gravity center -composite \
    "$work/arcmorph.png"
out "$work/arcmorph.png" "${frame[@]}" "$fx/F20043AE-AC34-4512-8B74-5A046FE4CCC7/icon.png"

# Curve tile: small cards along an S curve, shrinking towards its end.
convert "$base" -resize 30x22! "$work/card.png"
convert "${ground[@]}" \
    -fill none -stroke '#c00000' -strokewidth 1 -draw 'bezier 6,48 36,10 70,80 106,40' \
    \( "$work/card.png" \) -geometry +2+30 -composite \
    \( "$work/card.png" -resize 85% \) -geometry +26+26 -composite \
    \( "$work/card.png" -resize 70% \) -geometry +50+38 -composite \
    \( "$work/card.png" -resize 55% \) -geometry +72+46 -composite \
    \( "$work/card.png" -resize 45% \) -geometry +94+36 -composite \
    "$work/curvetile.png"
out "$work/curvetile.png" "${frame[@]}" "$fx/A8671F4D-991D-478E-82BF-F49FF580FF63/icon.png"

# Arc tile: cards along an arch, each turned with it.
convert "${ground[@]}" \
    -fill none -stroke '#c00000' -strokewidth 1 -draw 'arc 10,16 102,108 180,360' \
    \( "$work/card.png" -background none -rotate -55 \) -geometry +2+32 -composite \
    \( "$work/card.png" -background none -rotate -28 \) -geometry +20+12 -composite \
    \( "$work/card.png" -background none \) -geometry +41+5 -composite \
    \( "$work/card.png" -background none -rotate 28 \) -geometry +62+12 -composite \
    \( "$work/card.png" -background none -rotate 55 \) -geometry +76+32 -composite \
    "$work/arctile.png"
out "$work/arctile.png" "${frame[@]}" "$fx/3C7515A5-1146-4A39-8818-3ADC86EE65CA/icon.png"

# Texture: the landscape's shapes filled with a brick pattern.
convert -size 112x84 xc:'#e8c9a0' -fill '#b05a30' -stroke none \
    -draw 'rectangle 0,0 111,1' -draw 'rectangle 0,12 111,13' -draw 'rectangle 0,24 111,25' \
    -draw 'rectangle 0,36 111,37' -draw 'rectangle 0,48 111,49' -draw 'rectangle 0,60 111,61' \
    -draw 'rectangle 0,72 111,73' \
    -draw 'rectangle 10,0 11,11' -draw 'rectangle 40,0 41,11' -draw 'rectangle 70,0 71,11' \
    -draw 'rectangle 100,0 101,11' -draw 'rectangle 25,12 26,23' -draw 'rectangle 55,12 56,23' \
    -draw 'rectangle 85,12 86,23' -draw 'rectangle 10,24 11,35' -draw 'rectangle 40,24 41,35' \
    -draw 'rectangle 70,24 71,35' -draw 'rectangle 100,24 101,35' -draw 'rectangle 25,36 26,47' \
    -draw 'rectangle 55,36 56,47' -draw 'rectangle 85,36 86,47' -draw 'rectangle 10,48 11,59' \
    -draw 'rectangle 40,48 41,59' -draw 'rectangle 70,48 71,59' -draw 'rectangle 100,48 101,59' \
    -draw 'rectangle 25,60 26,71' -draw 'rectangle 55,60 56,71' -draw 'rectangle 85,60 86,71' \
    -draw 'rectangle 10,72 11,83' -draw 'rectangle 40,72 41,83' -draw 'rectangle 70,72 71,83' \
    -draw 'rectangle 100,72 101,83' \
    "$work/bricks.png"
convert "$base" "$work/bricks.png" -compose multiply -composite "$work/texture.png"
out "$work/texture.png" "${frame[@]}" "$fx/EC091909-A114-4120-B6EF-60E653FB4C4F/icon.png"
