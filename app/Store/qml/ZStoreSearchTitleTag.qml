import QtQuick 2.5

// A tag of the store's search bar: a text underlined while checked.
Item {
    id: tag

    property alias text: label.text
    property bool checked: false

    signal clicked()

    readonly property bool wide: typeof storeUIManager !== "undefined" && storeUIManager
                                 ? storeUIManager.contextWidth >= 1200 : true

    width: Math.max(wide ? 66 : 60, label.implicitWidth + 12)
    height: 40

    Text {
        id: label
        anchors.centerIn: parent
        color: tag.checked ? "#a70000" : (area.containsMouse ? "#a70000" : "#333333")
        font.family: typeof storeUIManager !== "undefined" && storeUIManager
                     ? storeUIManager.basicFontFamily : ""
        font.pixelSize: 16
        font.bold: tag.checked
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: label.implicitWidth + 8
        height: 3
        visible: tag.checked
        color: "#a70000"
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tag.clicked()
    }
}
