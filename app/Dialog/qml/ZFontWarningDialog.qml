import QtQuick 2.5
import Zekra 1.0

// Lists the fonts that the opened document uses and the system lacks, one red row each, and
// an OK button that closes the list.
ZFramedDialog {
    id: dialog

    property var fonts: []

    width: 560
    height: fontColumn.height + 110 + titleHeight
    caption: "提示："

    // The engine passes the missing font families when it opens the dialog.
    function open(families) {
        fonts = families ? families : []
        openFramed()
    }

    Column {
        id: fontColumn
        objectName: "fontColumn"
        width: 500
        Item {
            width: parent.width
            height: 100
            Text {
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                text: "缺少下列字体："
                font.pixelSize: 16
            }
        }
        Repeater {
            model: dialog.fonts
            Text {
                objectName: "fontRow"
                x: 40
                height: 20
                verticalAlignment: Text.AlignVCenter
                text: modelData
                color: "red"
                font.pixelSize: 14
            }
        }
        Item {
            width: parent.width
            height: 100
            ZDialogButton {
                objectName: "okButton"
                anchors.centerIn: parent
                text: "确定"
                onClicked: dialog.acceptStep()
            }
        }
    }
}
