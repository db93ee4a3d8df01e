import QtQuick 2.5

// The tools column at the left edge of the main window.
Rectangle {
    id: toolArea

    implicitWidth: 102
    color: uiStyle.backgroundColor

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: uiStyle.splitterColor
    }
}
