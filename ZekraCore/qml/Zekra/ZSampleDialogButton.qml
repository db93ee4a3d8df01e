import QtQuick 2.5

// A plain dialog button (cancel, secondary actions): framed, light.
Rectangle {
    id: root
    property string text: ""
    signal clicked()

    implicitWidth: Math.max(80, label.implicitWidth + 24)
    implicitHeight: 28
    radius: 3
    opacity: enabled ? 1 : 0.4
    color: area.pressed ? "#d0d0d0" : area.containsMouse ? "#ececec" : "#fafafa"
    border.color: "#a0a0a0"
    border.width: 1

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: "#333333"
        font.family: uiStyle.basicFontFamily
        font.pixelSize: uiStyle.basicFontSize
    }
    ZButtonArea {
        id: area
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
