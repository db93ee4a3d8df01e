import QtQuick 2.5

// A one-line name that the user edits in place: underlined by a black border while editable,
// plain while read-only, red while error is set (any change of the text clears it). Enter or
// exitEdit() ends the edit and emits inputFinished().
Item {
    id: label

    property alias text: input.text
    property alias font: input.font
    property bool error: false
    readonly property bool editing: !input.readOnly

    signal inputFinished

    implicitHeight: input.implicitHeight + 6

    function enterEdit() {
        input.readOnly = false
        input.selectAll()
        input.forceActiveFocus()
    }

    function exitEdit() {
        if (input.readOnly)
            return
        input.readOnly = true
        input.deselect()
        label.inputFinished()
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "black"
        border.width: input.readOnly ? 0 : 1
    }

    TextInput {
        id: input
        objectName: "nameInput"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 3
        anchors.rightMargin: 3
        readOnly: true
        clip: true
        selectByMouse: !readOnly
        color: label.error ? "red" : "black"
        onTextChanged: label.error = false
        Keys.onReturnPressed: label.exitEdit()
        Keys.onEnterPressed: label.exitEdit()
    }
}
