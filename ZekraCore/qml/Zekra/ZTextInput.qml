import QtQuick 2.5
import Zekra 1.0

// A one-line text field. text is the shown text (an owner's binding keeps working while the
// user types); when typing ends (Enter, or the focus leaving) a changed text is reported
// through updateValue(newText, false), and Escape puts the text back. Undo and redo keys act on
// the document, never on the typed text alone. With doubleClickEditor the field only shows its
// text until a double click starts the editing (single clicks go on to the mouse areas beneath
// as clicks), and ends it with the typing. readOnly fields never edit.
FocusScope {
    id: root
    property alias text: field.text
    property alias maximumLength: field.maximumLength
    property alias font: field.font
    property alias textColor: field.color
    property bool readOnly: false
    property bool doubleClickEditor: false
    property bool showBackground: false
    property bool showUnderLine: false
    property real underLineHeight: 1
    property real textLeftMargin: 4
    // Whether Escape, after putting the text back, goes on to the field's owners (a popup
    // closes on it).
    property bool passEscape: false
    // The width the text needs: its own width, the left margin and room for the cursor.
    readonly property real textContentWidth: field.contentWidth + textLeftMargin + 4
    signal updateValue(var newValue, var editStartTime)

    implicitWidth: 120
    implicitHeight: 24
    opacity: enabled ? 1 : 0.4

    property bool __editing: false
    property string __startText: ""

    function __beginEdit() {
        __startText = field.text
        __editing = true
        field.forceActiveFocus()
        field.selectAll()
    }
    function __finishEdit() {
        if (!__editing)
            return
        __editing = false
        field.deselect()
        if (field.text !== __startText)
            root.updateValue(field.text, false)
    }

    ZInputFocusTracker {
        input: root
        active: field.activeFocus
    }

    Rectangle {
        anchors.fill: parent
        visible: root.showBackground
        color: "white"
        border.color: field.activeFocus ? "#a70000" : "#a0a0a0"
        border.width: 1
    }
    TextInput {
        id: field
        anchors.left: parent.left
        anchors.leftMargin: root.textLeftMargin
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        selectByMouse: !readOnly
        readOnly: root.readOnly || (root.doubleClickEditor && !root.__editing)
        // Until a double click starts the editing, presses pass to what lies beneath.
        enabled: !root.doubleClickEditor || root.__editing
        activeFocusOnPress: !root.readOnly && !root.doubleClickEditor
        color: "#333333"
        selectionColor: "#a70000"
        font.family: uiStyle.basicFontFamily
        font.pixelSize: uiStyle.basicFontSize
        onActiveFocusChanged: {
            if (activeFocus) {
                if (!root.__editing && !readOnly) {
                    root.__startText = text
                    root.__editing = true
                }
            } else {
                root.__finishEdit()
            }
        }
        onAccepted: {
            root.__finishEdit()
            if (root.doubleClickEditor) {
                focus = false
            } else if (activeFocus && !readOnly) {
                // The field keeps the focus: what is typed next is a new edit.
                root.__startText = text
                root.__editing = true
            }
        }
        Keys.onEscapePressed: {
            // A field that is not being edited leaves Escape to its owners.
            if (!root.__editing) {
                event.accepted = false
                return
            }
            text = root.__startText
            root.__editing = false
            focus = false
            event.accepted = !root.passEscape
        }
        // Undo and redo never change the field's text alone, which would leave it showing
        // what the document does not hold: typing the field has not handed to its owner is put
        // back, otherwise the document's history steps (the owner's binding then shows the
        // document's value).
        Keys.onPressed: {
            var undo = event.matches(StandardKey.Undo)
            var redo = event.matches(StandardKey.Redo)
                       || (event.key === Qt.Key_Z
                           && event.modifiers === (Qt.ControlModifier | Qt.ShiftModifier))
            if (!undo && !redo)
                return
            event.accepted = true
            if (root.__editing && text !== root.__startText) {
                if (undo)
                    text = root.__startText
                return
            }
            if (undo && History.canUndo)
                History.undo()
            else if (redo && History.canRedo)
                History.redo()
            if (root.__editing)
                root.__startText = text
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: root.underLineHeight
        color: "#909090"
        visible: root.showUnderLine
    }
    // In display mode a double click starts the editing; single clicks go on to the mouse
    // areas beneath as clicks.
    MouseArea {
        anchors.fill: parent
        enabled: root.doubleClickEditor && !root.readOnly && !root.__editing
        propagateComposedEvents: true
        onClicked: mouse.accepted = false
        onPressAndHold: mouse.accepted = false
        onDoubleClicked: root.__beginEdit()
    }
}
