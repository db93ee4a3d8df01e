// Click on the page to place a text, or drag a rectangle to give its width.
import Zekra 1.0
import "../../../common"

TextCreator {}
