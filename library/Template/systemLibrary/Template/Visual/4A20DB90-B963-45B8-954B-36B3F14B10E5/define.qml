import QtQuick 2.5
import Zekra 1.0
import "../../../common/LineArgs.js" as LineArgs

// An open cubic curve. Creation arguments: four "points" (start, two control points, end),
// or its two ends, between which it runs as an S: up first, then down, for a curve drawn to
// the right.
ZStyleShape {
    function getName() {
        return "三次曲线"
    }

    geometry: ZCubicLine {
        isClosed: false

        function onSetArgs(args) {
            var p = LineArgs.points(args, 2)
            if (!p)
                return
            if (p.length < 4) {
                var a = p[0]
                var b = p[p.length - 1]
                p = [a, LineArgs.sidePoint(a, b, 1 / 3, 0.4),
                     LineArgs.sidePoint(a, b, 2 / 3, -0.4), b]
            }
            for (var i = 0; i < 4; ++i)
                setControlPoint(i, p[i])
        }
    }
}
