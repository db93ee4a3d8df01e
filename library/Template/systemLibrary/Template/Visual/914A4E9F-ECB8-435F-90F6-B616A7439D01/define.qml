import QtQuick 2.5
import Zekra 1.0
import "../../../common/ShapeArgs.js" as ShapeArgs

// A polygon drawn by clicking its corners. The creator's arguments hold the points clicked
// (and, while drawing, the pointer); the figure is closed at every step, so it shows filled
// as it grows.
ZStyleShape {
    function getName() {
        return "多边形"
    }

    geometry: ZShapePolygon {
        id: outline

        function onSetArgs(args) {
            ShapeArgs.setClosedPoints(outline, args)
        }
    }
}
