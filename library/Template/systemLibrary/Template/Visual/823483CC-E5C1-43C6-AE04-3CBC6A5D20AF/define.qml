import QtQuick 2.5
import Zekra 1.0
import "../../../common/LineArgs.js" as LineArgs

// A straight line with a triangular arrow head at its end. Creation arguments as the
// straight line's: its two ends.
ZStyleShape {
    function getName() {
        return "单向箭头"
    }

    geometry: ZShapeLine {
        arrowEndType: 1
        arrowEndSize: 8

        function onSetArgs(args) {
            var p = LineArgs.points(args, 2)
            if (!p)
                return
            setControlPoint(0, p[0])
            setControlPoint(1, p[1])
        }
    }
}
