import QtQuick 2.5
import Zekra 1.0
import "../../../common/ShapeArgs.js" as ShapeArgs

ZStyleShape {
    function getName() {
        return "矩形"
    }

    geometry: ZRectangle {
        id: outline

        // Square corners: a new rectangle would draw its largest corner radius.
        radiu: 0

        function onSetArgs(args) {
            ShapeArgs.setRect(outline, args)
        }
    }
}
