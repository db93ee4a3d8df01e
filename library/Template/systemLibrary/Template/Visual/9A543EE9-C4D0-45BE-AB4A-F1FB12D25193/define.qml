import QtQuick 2.5
import Zekra 1.0
import "../../../common/LineArgs.js" as LineArgs

// An elbow connector of three segments from its start to its end, turning half-way across.
// Creation arguments: its start and end ("start" and "end", or the first two "points").
ZStyleShape {
    function getName() {
        return "折线连接线"
    }

    geometry: ZBrokenLine {
        function onSetArgs(args) {
            var p = LineArgs.points(args, 2)
            if (!p)
                return
            setControlPoint(0, p[0])
            setControlPoint(1, p[1])
        }
    }
}
