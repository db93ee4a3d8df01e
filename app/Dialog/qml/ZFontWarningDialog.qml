import QtQuick 2.5

// Lists the fonts that the opened document uses and the system lacks, one red row each.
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
        width: 500
        Item {
            width: parent.width
            height: 100
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "缺少下列字体："
                font.pixelSize: 16
            }
        }
        Repeater {
            model: dialog.fonts
            Text {
                objectName: "fontRow"
                height: 20
                text: modelData
                color: "red"
                font.pixelSize: 14
            }
        }
    }

    ZDialogButtonRow {
        okLabel: "确定"
        cancelLabel: ""
        onOkClicked: dialog.acceptStep()
    }
}
