// Curve morph: the element beneath bent along a curve of Bezier nodes that the user shapes on
// the page. Its attributes:
//   controlPoints        the curve's node triples (in-handle, anchor, out-handle), relative to
//                        the top-left corner of the element's box; empty: a gentle arch
//                        across the element's middle
//   pathPostionPrecent   where the curve lies across the bent element, 0 to 1
//   repeat               0: the element is stretched along the curve; 1: it repeats along it
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

PathMorphEffect {
    kind: "curve"
    attributes: attr
    defaultPoints: function(w, h) {
        if (w <= 0 || h <= 0)
            return []
        var y = h / 2
        var lift = h / 6
        return [Qt.point(0, y), Qt.point(0, y), Qt.point(w / 3, y - lift),
                Qt.point(w * 2 / 3, y - lift), Qt.point(w, y), Qt.point(w, y)]
    }

    ZAttribute {
        id: attr
        property variant controlPoints: []
        property real pathPostionPrecent: 0.5
        property int repeat: 0
    }
}
