// Drag the map sheet's outer rectangle, its margin band included.
import Zekra 1.0
import "../../../common"

RectCreator {}
