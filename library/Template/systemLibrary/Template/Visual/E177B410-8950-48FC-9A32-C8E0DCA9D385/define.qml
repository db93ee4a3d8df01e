import QtQuick 2.5
import Zekra 1.0
import "../../../common/TextArgs.js" as TextArgs

// A single line of text turned into an outline (ZShapeText), filled and stroked like any shape
// and stretched by the selection tool. Attributes:
//   "text"         the text (a ZString), one line
//   "font"         the font the outline is laid out in
//   "letterSpace"  letter spacing in percent of the normal spacing (100: normal)
// It starts filled black without outline. While the text is edited on the page (editor.qml) a
// text field over the outline shows what is typed; the outline follows when the edit ends.
//
// Creation arguments: a rectangle, or a map whose "rect" is one, gives the top-left corner of
// the text (in the symbol's coordinates, which for a new symbol are the page's); a map's "text"
// (a string) becomes the text.
ZStyleShape {
    id: root

    fillStyle: Qt.SolidPattern
    fillColor: "#000000"
    strokeStyle: Qt.NoPen

    // Set by the editor while the text is edited on the page.
    property bool editing: false
    readonly property Item textItem: input

    function getName() {
        return "文字形状"
    }

    function editedText() {
        return input.text
    }

    ZAttribute {
        id: attr

        property ZString text: ZString {
            value: "文字"
        }
        property font font: Qt.font({ family: "Noto Sans CJK SC", pixelSize: 64, bold: true })
        property int letterSpace: 100
    }

    FontMetrics {
        id: metrics

        font: attr.font
    }

    geometry: ZShapeText {
        id: outline

        text: TextArgs.plainText(attr.text ? attr.text.value : "")
        font: attr.font
        letterSpace: attr.letterSpace

        // The text first, so that its letters' box is put at the rectangle's corner.
        function onSetArgs(args) {
            var text = TextArgs.textOf(args)
            if (text !== null && attr.text)
                attr.text.value = text
            var r = TextArgs.rectOf(args)
            if (!r)
                return
            var box = metrics.tightBoundingRect(outline.text === "" ? "{}" : outline.text)
            outline.pos = Qt.point(r.x - box.x, r.y - box.y)
        }
    }

    TextInput {
        id: input

        visible: root.editing
        width: Math.max(implicitWidth, 40)
        x: root.editorRect.x
        y: root.editorRect.y
        font: attr.font
        color: "#202020"
        text: TextArgs.plainText(attr.text ? attr.text.value : "")
        readOnly: !root.editing
        selectByMouse: false
        activeFocusOnPress: false
        persistentSelection: true

        Keys.onEscapePressed: Designer.leaveEdit()
        Keys.onReturnPressed: Designer.leaveEdit()
        Keys.onEnterPressed: Designer.leaveEdit()

        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.margins: -3
            color: "#e6ffffff"
            border.color: "#2080d0"
        }
    }
}
