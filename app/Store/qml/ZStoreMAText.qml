import QtQuick 2.5

// A clickable text of the store pages.
Text {
    id: label

    property color normalColor: "#333333"
    property color hoverColor: "#a70000"

    signal clicked()

    color: area.containsMouse && enabled ? hoverColor : normalColor
    opacity: enabled ? 1 : 0.4
    font.family: typeof storeUIManager !== "undefined" && storeUIManager
                 ? storeUIManager.basicFontFamily : ""
    font.pixelSize: 14

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: label.clicked()
    }
}
