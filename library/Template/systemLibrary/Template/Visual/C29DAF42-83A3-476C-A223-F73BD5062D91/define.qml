import QtQuick 2.5
import Zekra 1.0
import "../../../common/TextArgs.js" as TextArgs

// A block of plain text in one font and colour: the text wraps at the visual's width and the
// visual is as high as the text. Attributes:
//   "text"         the text (a ZString), plain
//   "font", "color", "alignment" (Text.AlignLeft, AlignHCenter, AlignRight)
//   "letterSpace"  letter spacing in percent of the normal spacing (100: normal)
//   "lineSpace"    line height in percent of the normal height (100: normal)
//   "place"        the top-left corner of the text in the visual's coordinates: the text lies
//                  there and the visual stays where its symbol (or a frame) puts it, so the
//                  editor rectangle is the text's own box in the symbol's coordinates
// ZPlainTextEditor keeps the spacings on every character and line of the text item. The text
// is edited on the page in that item (editor.qml).
//
// Creation arguments: a rectangle, or a map whose "rect" is one, gives the place (in the
// symbol's coordinates, which for a new symbol are the page's) and, when it is at least
// 20 wide, the width; a map's "text" (a string) becomes the text.
ZSymbolVisual {
    id: root

    width: 300
    height: Math.max(1, edit.contentHeight)
    editorRect: Qt.rect(attr.place.x, attr.place.y, width, height)

    // Set by the editor while the text is edited on the page.
    property bool editing: false
    readonly property Item textItem: edit

    function getName() {
        return "纯文本"
    }

    function editedText() {
        return edit.text
    }

    function onSetArgs(args) {
        var r = TextArgs.rectOf(args)
        if (r) {
            attr.place = Qt.point(r.x, r.y)
            if (r.width >= 20)
                root.width = r.width
        }
        var text = TextArgs.textOf(args)
        if (text !== null && attr.text)
            attr.text.value = text
    }

    // The selection tool's resize: the rectangle's corner becomes the text's place, its width
    // re-wraps the text; the height stays the text's own.
    onResetEditorRect: {
        if (!TextArgs.finite(rect.x) || !TextArgs.finite(rect.y) ||
                !TextArgs.finite(rect.width) || Math.abs(rect.width) < 1)
            return
        attr.place = Qt.point(Math.min(rect.x, rect.x + rect.width),
                              TextArgs.finite(rect.height) ? Math.min(rect.y, rect.y + rect.height)
                                                           : rect.y)
        root.width = Math.abs(rect.width)
    }

    ZAttribute {
        id: attr

        property ZString text: ZString {
            value: "双击编辑文本"
        }
        property font font: Qt.font({ family: "Noto Sans CJK SC", pixelSize: 32 })
        property color color: "#000000"
        property int alignment: Text.AlignLeft
        // The top-left corner of the text in the visual's coordinates.
        property point place
        property int letterSpace: 100
        property int lineSpace: 100
    }

    TextEdit {
        id: edit

        x: attr.place.x
        y: attr.place.y
        width: root.width
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font: attr.font
        color: attr.color
        horizontalAlignment: attr.alignment
        text: TextArgs.plainText(attr.text ? attr.text.value : "")
        readOnly: !root.editing
        selectByMouse: false
        activeFocusOnPress: false
        persistentSelection: true

        Keys.onEscapePressed: Designer.leaveEdit()
    }

    ZPlainTextEditor {
        textDocument: edit.textDocument
        lineSpace: attr.lineSpace
        letterSpace: attr.letterSpace
    }
}
