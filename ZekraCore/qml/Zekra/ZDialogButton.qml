import QtQuick 2.5

// The main button of a dialog (OK, save): filled in the accent colour.
Rectangle {
    id: root
    property string text: ""
    signal clicked()

    implicitWidth: Math.max(80, label.implicitWidth + 24)
    implicitHeight: 28
    radius: 3
    opacity: enabled ? 1 : 0.4
    color: area.pressed ? "#7d0000" : area.containsMouse ? "#c01515" : "#a70000"

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: "white"
        font.family: uiStyle.basicFontFamily
        font.pixelSize: uiStyle.basicFontSize
    }
    ZButtonArea {
        id: area
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
