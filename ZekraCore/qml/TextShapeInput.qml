import QtQuick 2.5
import Zekra 1.0

// The text field of a text shape (ZTextShape), its child item: while the text is edited on the
// page it shows what is typed over the outline, which follows when the edit ends. The shape
// makes it at the first edit.
TextInput {
    id: input

    // Given when the field is made.
    property QtObject shape

    visible: shape.editing
    width: Math.max(implicitWidth, 40)
    x: shape.editorRect.x
    y: shape.editorRect.y
    font: shape.attributeObject.font
    color: "#202020"
    text: shape.plainText
    readOnly: !shape.editing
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
