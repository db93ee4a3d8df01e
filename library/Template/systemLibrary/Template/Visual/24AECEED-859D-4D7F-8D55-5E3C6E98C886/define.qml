import QtQuick 2.5
import Zekra 1.0
import "../../../common/ShapeArgs.js" as ShapeArgs

// A regular polygon or star fitted into the dragged rectangle. The edge count and star mode
// are attributes of the shape, so a document keeps them (the geometry saves only its
// rectangle and inner-radius handle).
ZStyleShape {
    function getName() {
        return "正多边形"
    }

    ZAttribute {
        id: attr
        property int edgeNum: 5
        property bool starMode: false
    }

    geometry: ZRegularPolygon {
        id: outline
        // A document may carry any number: beyond these bounds the outline is no longer a
        // polygon one can see, and a huge count would build millions of vertices.
        edgeNum: Math.max(3, Math.min(100, attr.edgeNum))
        starMode: attr.starMode

        function onSetArgs(args) {
            ShapeArgs.setRect(outline, args)
        }
    }
}
