import QtQuick 2.5
import Zekra 1.0
import "../../../common/MilitaryArgs.js" as MilitaryArgs

// An attack arrow along a curved axis that widens from a pointed tail to the head. The creator's
// arguments hold the points placed (and, while placing, the pointer).
ZStyleShape {
    function getName() {
        return "尖尾进攻箭头"
    }

    geometry: ZMilitaryGeometry {
        id: mark
        mgName: "ZMArrowToLarge"

        function onSetArgs(args) {
            MilitaryArgs.setPoints(mark, args)
        }
    }
}
