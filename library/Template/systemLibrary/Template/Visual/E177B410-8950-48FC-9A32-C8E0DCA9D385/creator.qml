// Click on the page to place the text's top-left corner.
import Zekra 1.0
import "../../../common"

TextCreator {}
