import QtQuick 2.5

// A framed button with an optional picture left of its text.
Rectangle {
    id: root
    property string text: ""
    property string iconSource: ""
    property color textColor: "#333333"
    property font font: Qt.font({ family: uiStyle.basicFontFamily,
                                  pixelSize: uiStyle.basicFontSize })
    signal clicked()

    implicitWidth: content.implicitWidth + 16
    implicitHeight: 25
    radius: 2
    opacity: enabled ? 1 : 0.4
    color: area.pressed ? "#c8c8c8" : area.containsMouse ? "#e6e6e6" : "#f4f4f4"
    border.color: "#a0a0a0"
    border.width: 1

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 5
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: root.iconSource.indexOf(":/") === 0 ? "qrc" + root.iconSource
                                                        : root.iconSource
            visible: root.iconSource !== ""
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.textColor
            font: root.font
        }
    }
    ZButtonArea {
        id: area
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
