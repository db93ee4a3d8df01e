import QtQuick 2.5

// An entry of the credits menu. The checked entry (its page shows) is white like the page area
// beside it, with a red mark at its left edge; the others are grey and lighten under the mouse.
Rectangle {
    id: item

    property alias text: label.text
    property bool checked: false

    signal clicked()

    implicitWidth: 160
    implicitHeight: 44
    color: checked ? "white" : (area.containsMouse ? "#E4E4E6" : "transparent")

    Rectangle {
        width: 3
        height: parent.height
        visible: item.checked
        color: "#a70000"
    }

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        x: 30
        color: item.checked ? "#a70000" : (area.containsMouse ? "#000000" : "#333333")
        font.family: storeUIManager.basicFontFamily
        font.pixelSize: 15
        font.bold: item.checked
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: item.clicked()
    }
}
