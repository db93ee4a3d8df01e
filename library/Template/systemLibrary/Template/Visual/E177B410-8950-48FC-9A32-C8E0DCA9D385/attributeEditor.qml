// Font and letter spacing of the text outline; its fill and outline are the shape's style.
import Zekra 1.0
import "../../../common"

TextAttributePanel {}
