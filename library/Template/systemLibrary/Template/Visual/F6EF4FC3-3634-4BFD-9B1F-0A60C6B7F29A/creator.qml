import Zekra 1.0
import "../../../common"

// Click three points; a double click after the second ends the area with a third placed for it.
MilitaryCreator { }
