import QtQuick 2.5
import Zekra 1.0
import "../../../common/LineArgs.js" as LineArgs

// A free chain of Bezier curves. Creation arguments: the "nodes", each [anchor, incoming
// handle, outgoing handle]; at completion ("complete" true) a chain whose ends meet on
// screen closes.
ZStyleShape {
    function getName() {
        return "贝塞尔曲线"
    }

    geometry: ZShapeBezier {
        function onSetArgs(args) {
            var nodes = LineArgs.nodes(args, 2)
            if (!nodes)
                return
            setPoints(nodes, args.complete !== true)
        }
    }
}
