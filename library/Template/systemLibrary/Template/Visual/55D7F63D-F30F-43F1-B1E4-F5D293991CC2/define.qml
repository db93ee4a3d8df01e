import QtQuick 2.5
import Zekra 1.0

// A raster canvas: a transparent bitmap painted with the canvas editor's brushes. Its pixels
// and its box (the raster's place and size in the visual's coordinates) are kept by the
// visual itself; a box with a fractional size gets a raster of that size rounded up.
//
// Creation arguments (a map; every key optional):
//   "rect"   the box in the symbol's coordinates (a new symbol lies at the page's origin, so
//            these are page coordinates); one without an area gives no canvas size
//   "size"   the size of a box at the origin, when no rectangle with an area is given
// A bare rectangle in place of the map is taken as "rect". The steps of a drag ("complete"
// false) are passed over: every new box writes the raster to a new file, so the canvas takes
// its box once, when the drag ends.
// A box over the raster limits is refused and the canvas keeps its size.
ZCanvas {
    id: root

    function getName() {
        return "画布"
    }

    function finite(value) {
        return typeof value === "number" && isFinite(value)
    }

    function onSetArgs(args) {
        if (args === undefined || args === null || typeof args !== "object"
                || args.complete === false)
            return
        var r = args.rect !== undefined ? args.rect : args
        if (r !== undefined && r !== null && finite(r.x) && finite(r.y) && finite(r.width)
                && finite(r.height) && r.width !== 0 && r.height !== 0) {
            root.bbxOnSelf = Qt.rect(Math.min(r.x, r.x + r.width), Math.min(r.y, r.y + r.height),
                                     Math.abs(r.width), Math.abs(r.height))
            return
        }
        var s = args.size
        if (s !== undefined && s !== null && finite(s.width) && finite(s.height) && s.width > 0
                && s.height > 0)
            root.bbxOnSelf = Qt.rect(0, 0, s.width, s.height)
    }
}
