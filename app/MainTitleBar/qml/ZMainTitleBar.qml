import QtQuick 2.5
import Zekra 1.0

// The title bar of the frameless main window: the document's name (with "*" while it has
// unsaved changes) between the menu area and the window's edge. Dragging it moves the window
// while it is not maximised.
Rectangle {
    id: titleBar

    implicitHeight: uiStyle.titleBarHeight
    color: uiStyle.backgroundColor

    MouseArea {
        property point pressPoint
        anchors.fill: parent
        onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            if (!uiStyle.isMainWindowMax && pressed) {
                zMainWindow.x += mouse.x - pressPoint.x
                zMainWindow.y += mouse.y - pressPoint.y
            }
        }
    }

    Text {
        objectName: "titler"
        anchors.fill: parent
        anchors.leftMargin: 540
        anchors.rightMargin: 10
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: Document.displayName + (History.isSaved ? "" : "*")
        font.family: "Arial"
        font.bold: true
        font.pointSize: 12
        elide: Text.ElideMiddle
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: uiStyle.splitterColor
    }
}
