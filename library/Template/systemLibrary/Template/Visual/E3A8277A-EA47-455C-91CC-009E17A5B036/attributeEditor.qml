// Font, colour and alignment of the whole text; formats of parts of it are set while the text
// is edited on the page.
import Zekra 1.0
import "../../../common"

TextAttributePanel {}
