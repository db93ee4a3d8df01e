import QtQuick 2.5
import Zekra 1.0
import "../../../common/ShapeArgs.js" as ShapeArgs

ZStyleShape {
    function getName() {
        return "弧线"
    }

    geometry: ZShapeArc {
        id: outline

        // The upper half of the ellipse.
        startAngle: 0
        endAngle: 180

        function onSetArgs(args) {
            ShapeArgs.setRect(outline, args)
        }
    }
}
