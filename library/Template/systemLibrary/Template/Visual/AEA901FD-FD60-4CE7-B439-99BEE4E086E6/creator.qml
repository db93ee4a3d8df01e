// Drag the rectangle the 3D view fills.
import Zekra 1.0
import "../../../common"

RectCreator {}
