// The on-page editor of the text templates (rich text, plain text, text shape). A template's
// editor.qml uses it as
//     import Zekra 1.0
//     import "../../../common"
//     TextEditorBase { }
// and may add tool items (a formatting bar) as its children.
//
// The text is typed into the target's own text item, so the user sees the text as it will
// look. A target offers:
//   editing       bool, set by this editor while the edit runs (its text item is editable
//                 then and read-only otherwise)
//   textItem      its TextEdit or TextInput
//   editedText()  the value to store for what the text item now shows
// and its attribute object holds the text in the ZString argument "text".
//
// The whole edit is one undo step: the edited text is stored once, when the editor is
// uninstalled (Escape, a press outside the text, or another tool), and only when it differs
// from the text at the start. Presses inside the text place the cursor, drags select, a double
// click selects a word.
import QtQuick 2.5
import Zekra 1.0

ZEditor {
    id: editor

    // The visual being edited and its text item, while an edit runs.
    readonly property var visual: _visual
    readonly property Item textItem: _visual && _visual.textItem ? _visual.textItem : null

    property var _visual: null
    property string _startText
    property bool _leaveAtRelease: false
    property bool _selecting: false

    function begin() {
        finishEdit()
        var v = target
        if (!v || !v.textItem)
            return
        _visual = v
        _startText = v.editedText()
        v.editing = true
        var item = v.textItem
        item.forceActiveFocus()
        item.cursorPosition = item.length
    }

    // Ends the edit under way, storing the text as one undo step when it changed.
    function finishEdit() {
        var v = _visual
        if (!v)
            return
        _visual = null
        _selecting = false
        var value = v.editedText()
        if (v.textItem) {
            v.textItem.deselect()
            v.textItem.focus = false
        }
        v.editing = false
        var attributes = v.attributeObject
        var argument = attributes ? attributes.text : null
        if (argument && value !== _startText)
            History.modifyArgumentValue(argument, value)
    }

    // A view point in the text item's coordinates, or null when it lies outside the item.
    function _inText(x, y) {
        var item = textItem
        if (!item)
            return null
        var p = item.mapFromItem(editor, x, y)
        if (p.x < 0 || p.y < 0 || p.x > item.width || p.y > item.height)
            return null
        return p
    }

    onInstall: begin()
    onUninstall: finishEdit()

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: {
            var p = editor._inText(mouse.x, mouse.y)
            if (!p) {
                // Leaving takes this editor out of the scene, which a MouseArea must not see
                // while it handles a press: it happens at the release.
                editor._leaveAtRelease = true
                return
            }
            var item = editor.textItem
            item.forceActiveFocus()
            item.cursorPosition = item.positionAt(p.x, p.y)
            editor._selecting = true
        }
        onPositionChanged: {
            if (!editor._selecting || !editor.textItem)
                return
            var item = editor.textItem
            var p = item.mapFromItem(editor, mouse.x, mouse.y)
            item.moveCursorSelection(item.positionAt(p.x, p.y))
        }
        onDoubleClicked: {
            if (editor._inText(mouse.x, mouse.y))
                editor.textItem.selectWord()
        }
        onReleased: {
            editor._selecting = false
            if (editor._leaveAtRelease) {
                editor._leaveAtRelease = false
                Designer.leaveEdit()
            }
        }
        onCanceled: {
            editor._selecting = false
            editor._leaveAtRelease = false
        }
    }
}
