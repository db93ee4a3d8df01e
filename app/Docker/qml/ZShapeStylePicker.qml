import QtQuick 2.5
import Zekra 1.0

// The shape style of the edited shape in the decoration row: a preview that opens the shape
// style bubble.
Row {
    id: stylePicker

    property var editShape: null

    spacing: 7

    ZText {
        anchors.verticalCenter: parent.verticalCenter
        text: "样式"
    }

    Rectangle {
        id: styleBox
        objectName: "styleBox"
        width: 85
        height: 85
        color: "white"
        border.width: 1
        border.color: styleArea.containsMouse ? "black" : "#7a7a7a"

        ZShapeStyleIcon {
            anchors.centerIn: parent
            width: 70
            height: 70
            source: stylePicker.editShape
        }
        MouseArea {
            id: styleArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: styleBubbleLoader.popup()
        }
    }

    ZTopArrowBubbleLoader {
        id: styleBubbleLoader
        objectName: "shapeStyleBubbleLoader"
        width: 0
        height: 0
        source: "qrc:/Docker/qml/ZShapeStyleSelectBubble.qml"
        contentItem: styleBox
        onCreated: item.editShape = Qt.binding(function() { return stylePicker.editShape })
    }
}
