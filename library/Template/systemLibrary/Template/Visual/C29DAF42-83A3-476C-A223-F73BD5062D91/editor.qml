// Edits the text on the page: typing and selecting. The whole edit is one undo step.
import Zekra 1.0
import "../../../common"

TextEditorBase {}
