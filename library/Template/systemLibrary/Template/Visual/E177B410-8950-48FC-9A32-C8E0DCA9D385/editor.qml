// Edits the text on the page in a single line; Return or Escape ends the edit. The whole edit
// is one undo step.
import Zekra 1.0
import "../../../common"

TextEditorBase {}
