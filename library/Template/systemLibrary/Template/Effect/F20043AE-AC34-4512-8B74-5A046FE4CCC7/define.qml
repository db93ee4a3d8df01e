// Arc morph: the element beneath bent along the arc through three points that the user moves
// on the page. Its attributes:
//   controlPoints        the arc's middle point, start and end, relative to the top-left
//                        corner of the element's box; empty: a gentle arch across the
//                        element's middle
//   pathPostionPrecent   where the arc lies across the bent element, 0 to 1
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

PathMorphEffect {
    kind: "arc"
    attributes: attr
    defaultPoints: function(w, h) {
        if (w <= 0 || h <= 0)
            return []
        var y = h / 2
        return [Qt.point(w / 2, y - h / 8), Qt.point(0, y), Qt.point(w, y)]
    }

    ZAttribute {
        id: attr
        property variant controlPoints: []
        property real pathPostionPrecent: 0.5
    }
}
