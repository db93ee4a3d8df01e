import QtQuick 2.5

// A blue text button of the store pages.
Rectangle {
    id: button

    property alias text: label.text
    property int fontSize: 14

    signal clicked()

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 30
    radius: 2
    opacity: enabled ? 1 : 0.4
    color: area.pressed ? "#1F5FA8" : (area.containsMouse ? "#3C86D8" : "#2D74C4")

    Text {
        id: label
        anchors.centerIn: parent
        color: "white"
        font.family: typeof storeUIManager !== "undefined" && storeUIManager
                     ? storeUIManager.basicFontFamily : ""
        font.pixelSize: button.fontSize
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
