import QtQuick 2.5
import Zekra 1.0
import "../../../common/MilitaryArgs.js" as MilitaryArgs

// An assembly area: a smooth closed outline through three points, the first two spanning its base
// (with two points only, the third is placed for them). The creator's arguments hold the points
// placed (and, while placing, the pointer).
ZStyleShape {
    function getName() {
        return "集结地域"
    }

    geometry: ZMilitaryGeometry {
        id: mark
        mgName: "ZMilitaryAssembly"

        function onSetArgs(args) {
            MilitaryArgs.setPoints(mark, args)
        }
    }
}
