import Zekra 1.0

// A single line of text turned into an outline, filled and stroked like any shape and
// stretched by the selection tool: ZTextShape, which the resource library makes directly for
// this template (without running this file; a geodata import makes thousands of them as
// labels). Attributes:
//   "text"         the text (a ZString), one line
//   "font"         the font the outline is laid out in
//   "letterSpace"  letter spacing in percent of the normal spacing (100: normal)
// It starts filled black without outline. While the text is edited on the page (editor.qml) a
// text field over the outline shows what is typed; the outline follows when the edit ends.
//
// Creation arguments: a rectangle, or a map whose "rect" is one, gives the top-left corner of
// the text (in the symbol's coordinates, which for a new symbol are the page's); a map's "text"
// (a string) becomes the text.
ZTextShape {}
