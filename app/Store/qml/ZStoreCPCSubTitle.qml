import QtQuick 2.5

// The title line of a credits page: the title, underlined in red, over a grey rule that runs
// across the page's width.
Item {
    id: subTitle

    property alias text: label.text

    implicitWidth: label.implicitWidth
    implicitHeight: 44

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        color: "#333333"
        font.family: storeUIManager.basicFontFamily
        font.pixelSize: 18
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: subTitle.width
        height: 1
        color: "#DDDDDF"
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: label.implicitWidth
        height: 2
        color: "#a70000"
    }
}
