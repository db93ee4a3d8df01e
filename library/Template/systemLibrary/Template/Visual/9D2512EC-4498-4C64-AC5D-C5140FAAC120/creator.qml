import Zekra 1.0
import "../../../common"

// Click the two ends of the base, then the tips of the two arms; the fourth click ends the
// pincer. A double click after the second or third point ends it with the tips left out placed
// for it. A held drag adds no points.
MilitaryCreator { }
