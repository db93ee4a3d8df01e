import QtQuick 2.5

// A text field of the personal centre: a store text field with an optional underline and an
// optional border.
ZStoreTextField {
    id: field

    property bool border: false
    property color borderColor: textInput.activeFocus ? "#a70000" : "#CFCFD1"

    fontSize: 16
    textColor: "black"

    Rectangle {
        anchors.fill: parent
        z: -1
        visible: field.border
        color: "white"
        border.color: field.borderColor
        border.width: 1
    }
}
