import Zekra 1.0
import "../../../common"

// Click the two tail corners, then the axis to the head; a double click ends the arrow.
MilitaryCreator { }
