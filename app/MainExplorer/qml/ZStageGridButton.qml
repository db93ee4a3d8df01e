import QtQuick 2.5

// A text button of the stage grid's bar: light grey, darker under the mouse and while pressed,
// faded while disabled.
Rectangle {
    id: root
    property string text: ""
    signal clicked()

    implicitWidth: Math.max(88, label.implicitWidth + 24)
    implicitHeight: 28
    radius: 3
    opacity: enabled ? 1 : 0.4
    color: area.pressed ? "#c4c4c4" : area.containsMouse && enabled ? "#e4e4e4" : "#f4f4f4"
    border.color: "#8d8d8d"

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: "black"
        font.family: uiStyle.basicFontFamily
        font.pixelSize: uiStyle.basicFontSize
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
