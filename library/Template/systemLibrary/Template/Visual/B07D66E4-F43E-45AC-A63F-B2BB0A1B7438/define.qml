import QtQuick 2.5
import Zekra 1.0
import "../../../common/LineArgs.js" as LineArgs

// A figure of three points, drawn as the lines through them. Creation arguments: the
// "points"; two of them get a third at the side of their middle, until the third is
// given.
ZStyleShape {
    function getName() {
        return "三点线"
    }

    geometry: ZShape3PArc {
        function onSetArgs(args) {
            var p = LineArgs.points(args, 2)
            if (!p)
                return
            setPoints(p.slice(0, 3), true)
        }
    }
}
