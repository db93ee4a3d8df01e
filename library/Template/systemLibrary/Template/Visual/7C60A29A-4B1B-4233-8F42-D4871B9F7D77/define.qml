import QtQuick 2.5
import Zekra 1.0

// An SVG picture from a file, drawn sharp at any zoom (only the part the page view shows is
// rendered); the picture keeps its own size. Attributes:
//   "file"   the picture's URL
//   "place"  where the picture lies in the visual's coordinates (its view box moved by it):
//            the visual itself stays where its symbol (or a frame) puts it, so the editor
//            rectangle is the picture's own box in the symbol's coordinates
//
// Creation arguments (a map; every key optional):
//   "url"   the SVG file, which becomes "file"
//   "rect"  its x and y give the place of the picture's top-left corner in the symbol's
//           coordinates (a new symbol lies at the page's origin, so these are page
//           coordinates)
ZSvgImage {
    id: root

    source: attr.file
    offset: attr.place

    function getName() {
        return "矢量图"
    }

    function finite(value) {
        return typeof value === "number" && isFinite(value)
    }

    function onSetArgs(args) {
        if (args === undefined || args === null || typeof args !== "object")
            return
        if (args.url !== undefined && args.url !== null)
            attr.file = args.url
        var r = args.rect
        if (r !== undefined && r !== null && finite(r.x) && finite(r.y)) {
            attr.place = Qt.point(finite(r.width) ? Math.min(r.x, r.x + r.width) : r.x,
                                  finite(r.height) ? Math.min(r.y, r.y + r.height) : r.y)
        }
    }

    ZAttribute {
        id: attr

        property url file
        property point place
    }
}
