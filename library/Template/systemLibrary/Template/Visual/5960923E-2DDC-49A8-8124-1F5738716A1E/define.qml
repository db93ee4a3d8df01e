import QtQuick 2.5
import Zekra 1.0
import "../../../common/LineArgs.js" as LineArgs

// A block arrow that rises and turns right into its head. Creation arguments: the dragged
// rectangle as "start" and "end" (a drag to the left or upwards mirrors the arrow), or a
// rectangle ("rect", or the arguments themselves).
ZStyleShape {
    function getName() {
        return "转角箭头"
    }

    geometry: ZRoundArrow {
        function onSetArgs(args) {
            var p = LineArgs.points(args, 2)
            if (!p)
                return
            setControlPoint(0, p[0])
            setControlPoint(2, p[1])
        }
    }
}
