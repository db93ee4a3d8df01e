import QtQuick 2.5
import Zekra 1.0
import "../../../common/ShapeArgs.js" as ShapeArgs

ZStyleShape {
    function getName() {
        return "扇形"
    }

    geometry: ZShapeCircleSector {
        id: outline

        // The ellipse less a wedge on the right.
        startAngle: 30
        endAngle: 330

        function onSetArgs(args) {
            ShapeArgs.setRect(outline, args)
        }
    }
}
