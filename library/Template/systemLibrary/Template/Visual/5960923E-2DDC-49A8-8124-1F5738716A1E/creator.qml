// Press at one corner, drag, release at the opposite one.
import Zekra 1.0
import "../../../common"

RectCreator {}
