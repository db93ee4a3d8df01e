import Zekra 1.0
import "../../../common"

// Click the points of the axis from the tail to the head; a double click ends the arrow. A held
// drag adds points along its way.
MilitaryCreator { }
