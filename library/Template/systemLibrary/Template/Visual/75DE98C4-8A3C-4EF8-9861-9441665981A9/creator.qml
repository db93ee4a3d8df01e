// Drag the map chart's rectangle.
import Zekra 1.0
import "../../../common"

RectCreator {}
