import QtQuick 2.5
import Zekra 1.0
import "../../../common/MilitaryArgs.js" as MilitaryArgs

// An attack arrow along a curved axis, as wide at its straight tail as at its neck. The creator's
// arguments hold the points placed (and, while placing, the pointer).
ZStyleShape {
    function getName() {
        return "等宽进攻箭头"
    }

    geometry: ZMilitaryGeometry {
        id: mark
        mgName: "ZMArrowCurveEW"

        function onSetArgs(args) {
            MilitaryArgs.setPoints(mark, args)
        }
    }
}
