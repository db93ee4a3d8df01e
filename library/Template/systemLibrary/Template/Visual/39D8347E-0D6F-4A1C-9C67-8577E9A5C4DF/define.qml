import QtQuick 2.5
import Zekra 1.0
import "../../../common/MilitaryArgs.js" as MilitaryArgs

// An attack arrow with two feet and a notched tail between them: the first two points are the tail
// corners, the following ones its axis to the head (with two points only, the head is placed for
// them). The creator's arguments hold the points placed (and, while placing, the pointer).
ZStyleShape {
    function getName() {
        return "燕尾双脚进攻箭头"
    }

    geometry: ZMilitaryGeometry {
        id: mark
        mgName: "ZMArrowTwoFoot2Close"

        function onSetArgs(args) {
            MilitaryArgs.setPoints(mark, args)
        }
    }
}
