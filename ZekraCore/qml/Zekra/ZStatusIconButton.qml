import QtQuick 2.5

// A small picture button for status switches: icon is the whole picture path, shown over a
// light patch under the mouse and a darker one while pressed.
Item {
    id: root
    property string icon: ""
    property real size: 20
    signal clicked()

    width: size
    height: size
    opacity: enabled ? 1 : 0.4

    Rectangle {
        anchors.fill: parent
        radius: 2
        color: area.pressed ? "#aaaaaa" : "#dddddd"
        visible: area.pressed || area.containsMouse
    }
    Image {
        anchors.centerIn: parent
        width: Math.min(parent.width, sourceSize.width)
        height: Math.min(parent.height, sourceSize.height)
        fillMode: Image.PreserveAspectFit
        source: root.icon.indexOf(":/") === 0 ? "qrc" + root.icon : root.icon
    }
    ZButtonArea {
        id: area
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
