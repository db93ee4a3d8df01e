import QtQuick 2.5
import Zekra 1.0
import "../../../common/LineArgs.js" as LineArgs

// An S-shaped connector from its start to its end, bending half-way across. Creation
// arguments: its start and end ("start" and "end", or the first two "points").
ZStyleShape {
    function getName() {
        return "S形连接线"
    }

    geometry: ZBezierArc {
        function onSetArgs(args) {
            var p = LineArgs.points(args, 2)
            if (!p)
                return
            setControlPoint(0, p[0])
            setControlPoint(1, p[1])
        }
    }
}
