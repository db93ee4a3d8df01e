import QtQuick 2.5

// A button of the store's left dock: an icon over a wrapped text; its background darkens
// while checked.
Rectangle {
    id: button

    property alias text: label.text
    property alias icon: image.source
    property bool checked: false
    // One line, cut with "…" when too long: for a name, which wrapping would break mid-word.
    property bool singleLine: false

    signal clicked()

    width: typeof storeUIManager !== "undefined" && storeUIManager
           ? storeUIManager.leftBarWidth : 96
    height: 78
    color: checked ? "#373737" : (area.containsMouse ? "#444444" : "transparent")

    Rectangle {
        anchors.left: parent.left
        width: 3
        height: parent.height
        visible: button.checked
        color: "#a70000"
    }

    Column {
        anchors.centerIn: parent
        spacing: 4

        Image {
            id: image
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 28
            sourceSize.width: 28
            sourceSize.height: 28
            fillMode: Image.PreserveAspectFit
            visible: source.toString() !== ""
        }
        Text {
            id: label
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, button.width - 8)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: button.singleLine ? Text.NoWrap : Text.Wrap
            maximumLineCount: button.singleLine ? 1 : 2
            elide: Text.ElideRight
            color: button.checked ? "white" : "#D8D8D8"
            font.family: typeof storeUIManager !== "undefined" && storeUIManager
                         ? storeUIManager.basicFontFamily : ""
            font.pixelSize: 14
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
