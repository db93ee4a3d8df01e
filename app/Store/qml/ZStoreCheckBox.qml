import QtQuick 2.5

// An image check box of the store pages with a label; a click toggles checked, then reports
// clicked().
Item {
    id: checkBox

    property bool checked: false
    property alias label: labelText.text
    property int fontSize: 14

    signal clicked()

    implicitWidth: row.width
    implicitHeight: Math.max(18, labelText.implicitHeight)
    opacity: enabled ? 1 : 0.4

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: checkBox.checked ? "qrc:/StoreImg/images/Store/checkBoxChecked.png"
                                     : "qrc:/StoreImg/images/Store/checkBox.png"
        }
        Text {
            id: labelText
            anchors.verticalCenter: parent.verticalCenter
            color: "#333333"
            visible: labelText.text !== ""
            font.family: typeof storeUIManager !== "undefined" && storeUIManager
                         ? storeUIManager.basicFontFamily : ""
            font.pixelSize: checkBox.fontSize
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            checkBox.checked = !checkBox.checked
            checkBox.clicked()
        }
    }
}
