// Drag the canvas's rectangle: a transparent raster of its size.
import Zekra 1.0
import "../../../common"

RectCreator {}
