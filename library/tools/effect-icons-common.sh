# Sourced by the effect icon scripts beside it: the library folder, the effect template folder,
# a work folder removed at exit, the PNG writer, and the landscape the icons show with the
# frame drawn round each icon.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fx="$here/Template/systemLibrary/Template/Effect"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# No time stamps or other metadata, so an unchanged drawing gives the same bytes.
out() { # out INPUT-AND-OPERATIONS... OUTPUT
    local target=${*: -1}
    convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "$target"
}

# The landscape, 112 x 84: a sky, a sun, two hills and a red house.
base="$work/base.png"
convert -size 112x84 gradient:'#6fb0ea-#e6f3ff' \
    -fill '#f4c430' -stroke '#e0a010' -draw 'circle 84,20 84,31' \
    -stroke none -fill '#4f9a40' -draw 'polygon 0,83 0,56 30,38 62,62 62,83' \
    -fill '#3a7a30' -draw 'polygon 40,83 78,46 111,64 111,83' \
    -fill '#c83c32' -draw 'rectangle 20,58 40,76' \
    -fill '#7a2a22' -draw 'polygon 17,59 30,47 43,59' \
    -fill '#f7e7a0' -draw 'rectangle 27,66 33,76' \
    "$base"
frame=(-fill none -stroke '#707070' -draw 'rectangle 0,0 111,83')
