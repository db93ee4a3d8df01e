import QtQuick 2.5

// An image button with three pictures under the prefix background: background + "normal.png",
// "hover.png" under the mouse and "press.png" while pressed or checked; a text may lie over it.
Item {
    id: button

    // Base of the pictures, for example "qrc:/StoreImg/images/Store/tag_".
    property string background: "qrc:/StoreImg/images/Store/tag_"
    property bool checked: false
    property alias text: label.text
    property int fontSize: 14

    signal clicked()

    implicitWidth: Math.max(image.implicitWidth, label.implicitWidth + 20)
    implicitHeight: Math.max(image.implicitHeight, 26)
    opacity: enabled ? 1 : 0.4

    BorderImage {
        id: image
        anchors.fill: parent
        border.left: 4
        border.right: 4
        border.top: 4
        border.bottom: 4
        source: button.background === "" ? ""
              : button.background + (area.pressed || button.checked ? "press.png"
                                     : area.containsMouse ? "hover.png" : "normal.png")
    }

    Text {
        id: label
        anchors.centerIn: parent
        color: button.checked || area.pressed ? "white" : "#333333"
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
