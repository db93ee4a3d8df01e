// Curve tile: the element beneath repeated as tiles along a curve of Bezier nodes that the
// user shapes on the page, the tiles shrinking towards the curve's end. Its attributes are
// those of PathTileEffect; "controlPoints" empty gives a wave through the element's middle,
// reaching beyond it on both sides.
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

PathTileEffect {
    pathType: ZPathTileEffectContent.Curve
    attributes: attr
    defaultPoints: function(w, h) {
        if (w <= 0 || h <= 0)
            return []
        var y = h / 2
        var left = -0.7 * w
        var right = 1.7 * w
        var third = (right - left) / 3
        return [Qt.point(left, y), Qt.point(left, y), Qt.point(left + third, y - 0.6 * h),
                Qt.point(right - third, y + 0.6 * h), Qt.point(right, y), Qt.point(right, y)]
    }

    ZAttribute {
        id: attr
        property variant controlPoints: []
        property int tileCount: 5
        property real pathPostionPrecent: 0.5
        property bool usePathAngle: true
        property real addAngle: 0
        property int deltaAngle: 0
        property int deltaScale: -40
        property int deltaLum: 0
        property int deltaAlpha: 100
    }
}
