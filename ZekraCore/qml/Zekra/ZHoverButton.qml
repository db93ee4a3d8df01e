import QtQuick 2.5

// A picture button that lights up under the mouse.
Item {
    id: root
    property string source: ""
    signal clicked()

    implicitWidth: 24
    implicitHeight: 24
    opacity: enabled ? 1 : 0.4

    Rectangle {
        anchors.fill: parent
        color: area.pressed ? "#cccccc" : "#e8e8e8"
        visible: area.pressed || area.containsMouse
    }
    Image {
        anchors.centerIn: parent
        width: Math.min(parent.width, sourceSize.width)
        height: Math.min(parent.height, sourceSize.height)
        fillMode: Image.PreserveAspectFit
        source: root.source.indexOf(":/") === 0 ? "qrc" + root.source : root.source
    }
    ZButtonArea {
        id: area
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
