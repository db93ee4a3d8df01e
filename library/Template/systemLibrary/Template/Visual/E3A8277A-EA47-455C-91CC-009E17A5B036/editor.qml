// Edits the text on the page: typing, selecting, and bold, italic and underline for the
// selected characters (ZRichTextEditor on the text's document). The whole edit is one undo
// step.
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

TextEditorBase {
    id: editor

    // The formats of the selection, read again whenever the cursor or the selection moves.
    property var formats: ({})

    function refresh() {
        var item = textItem
        var rich = visual ? visual.richEditor : null
        formats = item && rich ? rich.getFormatState(item.selectionStart, item.selectionEnd) : {}
    }

    function apply(kind, on) {
        var item = textItem
        var rich = visual ? visual.richEditor : null
        if (!item || !rich)
            return
        var start = item.selectionStart
        var end = item.selectionEnd
        if (kind === "bold")
            rich.onBoldButtonCheckChanged(null, start, end, on)
        else if (kind === "italic")
            rich.onItalicButtonCheckChanged(null, start, end, on)
        else
            rich.onUnderlineButtonCheckChanged(null, start, end, on)
        refresh()
    }

    // Puts the formatting bar above the text's top-left corner as the view shows it now.
    function placeBar() {
        var item = textItem
        if (!item)
            return
        var corner = editor.mapFromItem(item, 0, 0)
        bar.x = Math.max(0, corner.x)
        bar.y = Math.max(0, corner.y - bar.height - 6)
    }

    onInstall: placeBar()
    onViewPositionChanged: placeBar()

    Connections {
        target: editor.textItem
        function onCursorPositionChanged() {
            editor.refresh()
        }
        function onSelectionStartChanged() {
            editor.refresh()
        }
        function onSelectionEndChanged() {
            editor.refresh()
        }
    }

    // The formatting bar, above the text's top-left corner.
    Row {
        id: bar

        visible: !!editor.textItem
        spacing: 2

        Repeater {
            model: [{ kind: "bold", label: "B" }, { kind: "italic", label: "I" },
                    { kind: "underline", label: "U" }]
            delegate: Rectangle {
                readonly property bool on: editor.formats[modelData.kind] === true

                width: 26
                height: 26
                radius: 3
                color: on ? "#cfe0f5" : "#f4f4f4"
                border.color: "#808080"

                Text {
                    anchors.centerIn: parent
                    text: modelData.label
                    font.bold: modelData.kind === "bold"
                    font.italic: modelData.kind === "italic"
                    font.underline: modelData.kind === "underline"
                    font.pixelSize: 15
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: editor.apply(modelData.kind, !parent.on)
                }
            }
        }
    }
}
