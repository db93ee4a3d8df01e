import QtQuick 2.5
import Zekra 1.0

// The property strip below the title bar: 102 pixels high while a document is open, else
// collapsed and hidden. A click on it takes the keyboard focus from the inputs.
Rectangle {
    id: strip

    readonly property var editSymbol: Designer.editSymbol

    implicitHeight: Document.empty ? 0 : 102
    visible: !Document.empty
    color: uiStyle.backgroundColor

    MouseArea {
        anchors.fill: parent
        z: -1
        onClicked: strip.forceActiveFocus()
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: uiStyle.splitterColor
    }
}
