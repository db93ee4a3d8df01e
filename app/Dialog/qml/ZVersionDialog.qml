import QtQuick 2.5
import Zekra 1.0

// The program's version information.
ZSimpleDialog {
    id: dialog

    width: 560
    height: 340
    caption: "版本信息"
    okBtnName: "更新"
    showCloseBtn: false

    Text {
        x: 30
        y: 30
        text: "Kestrow " + Zekra.versionStr
        font.pixelSize: 16
    }

    onOkButtonClicked: close()
}
