import QtQuick 2.5
import Zekra 1.0
import "../../../common/ShapeArgs.js" as ShapeArgs

ZStyleShape {
    function getName() {
        return "圆环"
    }

    geometry: ZCircleRing {
        id: outline

        function onSetArgs(args) {
            ShapeArgs.setRect(outline, args)
        }
    }
}
