# Sourced by the picture scripts beside it: the app folder, the options that keep time stamps
# and other metadata out of a PNG (so an unchanged drawing gives the same bytes), and draw().
app=$(cd "$(dirname "$0")/.." && pwd)
strip="-strip -define png:exclude-chunks=date,time"

# One picture: size, output path, then ImageMagick drawing options.
draw() {
    size=$1
    out=$2
    shift 2
    mkdir -p "$(dirname "$out")"
    convert -size "$size" xc:none "$@" $strip "$out"
}
