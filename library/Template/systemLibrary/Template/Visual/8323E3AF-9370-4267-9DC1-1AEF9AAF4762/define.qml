import QtQuick 2.5
import Zekra 1.0
import "../../../common/LineArgs.js" as LineArgs

// A straight line. Creation arguments: its two ends ("start" and "end", or the first two
// "points"), in the shape's coordinates.
ZStyleShape {
    function getName() {
        return "直线"
    }

    geometry: ZShapeLine {
        function onSetArgs(args) {
            var p = LineArgs.points(args, 2)
            if (!p)
                return
            setControlPoint(0, p[0])
            setControlPoint(1, p[1])
        }
    }
}
