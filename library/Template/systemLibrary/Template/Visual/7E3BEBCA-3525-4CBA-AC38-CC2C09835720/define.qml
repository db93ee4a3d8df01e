import QtQuick 2.5
import Zekra 1.0
import "../../../common/LineArgs.js" as LineArgs

// An open quadratic curve. Creation arguments: three "points" (start, control point, end),
// or its two ends, between which it bows to the side that lies upwards for a curve drawn to
// the right, by a quarter of their distance.
ZStyleShape {
    function getName() {
        return "二次曲线"
    }

    geometry: ZQuadLine {
        isClosed: false

        function onSetArgs(args) {
            var p = LineArgs.points(args, 2)
            if (!p)
                return
            if (p.length < 3)
                p = [p[0], LineArgs.sidePoint(p[0], p[1], 0.5, 0.5), p[1]]
            for (var i = 0; i < 3; ++i)
                setControlPoint(i, p[i])
        }
    }
}
