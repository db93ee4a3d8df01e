import QtQuick 2.5
import Zekra 1.0
import "../../../common/MilitaryArgs.js" as MilitaryArgs

// A pincer: two curved arms from the two halves of a base, each ending in a head, joined between
// them. The first two points are the ends of the base, the third and fourth the tips (with two
// or three points only, the tips left out are placed for them). The creator's arguments hold the
// points placed (and, while placing, the pointer).
ZStyleShape {
    function getName() {
        return "钳形箭头"
    }

    geometry: ZMilitaryGeometry {
        id: mark
        mgName: "ZMTwoArrow"

        function onSetArgs(args) {
            MilitaryArgs.setPoints(mark, args)
        }
    }
}
