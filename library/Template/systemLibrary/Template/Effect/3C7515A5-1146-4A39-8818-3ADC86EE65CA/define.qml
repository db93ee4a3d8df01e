// Arc tile: the element beneath repeated as tiles along the arc through three points that the
// user moves on the page, each tile turned with the arc. Its attributes are those of
// PathTileEffect; "controlPoints" empty gives an arch over the element, reaching beyond it on
// both sides.
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

PathTileEffect {
    pathType: ZPathTileEffectContent.Arc
    attributes: attr
    defaultPoints: function(w, h) {
        if (w <= 0 || h <= 0)
            return []
        return [Qt.point(w / 2, -0.4 * h), Qt.point(-0.6 * w, h), Qt.point(1.6 * w, h)]
    }

    ZAttribute {
        id: attr
        property variant controlPoints: []
        property int tileCount: 5
        property real pathPostionPrecent: 0.5
        property bool usePathAngle: true
        property real addAngle: 0
        property int deltaAngle: 0
        property int deltaScale: 0
        property int deltaLum: 0
        property int deltaAlpha: 100
    }
}
