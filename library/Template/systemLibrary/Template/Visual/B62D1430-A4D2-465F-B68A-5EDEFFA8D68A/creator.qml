// Drag the rectangle the chart fills.
import Zekra 1.0
import "../../../common"

RectCreator {}
