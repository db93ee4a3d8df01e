import QtQuick 2.5
import Zekra 1.0
import "../../../common/MilitaryArgs.js" as MilitaryArgs

// An attack arrow with several heads side by side, joined smoothly between them and closed by a
// smooth edge along their tails. Each head takes three points: its anchor on the base, a middle
// point and its tip (a head with its anchor only, or without its tip, is completed for it). The
// creator's arguments hold the points placed (and, while placing, the pointer).
ZStyleShape {
    function getName() {
        return "闭合多头进攻箭头"
    }

    geometry: ZMilitaryGeometry {
        id: mark
        mgName: "ZMArrowMultiHeadClosed"

        function onSetArgs(args) {
            MilitaryArgs.setPoints(mark, args)
        }
    }
}
