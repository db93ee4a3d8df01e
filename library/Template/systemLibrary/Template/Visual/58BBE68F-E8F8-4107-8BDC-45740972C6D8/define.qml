import QtQuick 2.5
import Zekra 1.0
import "../../../common/ShapeArgs.js" as ShapeArgs

ZStyleShape {
    function getName() {
        return "扇环"
    }

    geometry: ZShapeAngleRing {
        id: outline

        // Three quarters of the ring, open towards the lower right.
        startAngle: 0
        endAngle: 270

        function onSetArgs(args) {
            ShapeArgs.setRect(outline, args)
        }
    }
}
