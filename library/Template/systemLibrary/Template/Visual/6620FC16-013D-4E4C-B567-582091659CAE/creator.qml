// Click or drag node by node; a double click ends the curve. An open curve starts
// without fill; one whose last node lies on its first closes (as the geometry does, within
// 5 pixels on screen) and is filled.
import Zekra 1.0
import "../../../common"

BezierCreator {
    id: creator

    enableFill: {
        var nodes = creator._nodes
        if (nodes.length < 2)
            return false
        var a = creator.viewPoint(nodes[0][0])
        var b = creator.viewPoint(nodes[nodes.length - 1][0])
        return Math.sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)) < 5
    }
}
