// Font, colour, alignment, letter spacing and line height of the whole text.
import Zekra 1.0
import "../../../common"

TextAttributePanel {}
