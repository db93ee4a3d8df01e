import QtQuick 2.5
import Zekra 1.0

// About the program: its name and version, and an OK button that closes it.
ZSimpleDialog {
    id: dialog

    width: 570
    height: description.height + 140
    caption: "关于Kestrow"
    showOkAndCancelBtn: false
    showCloseBtn: true

    Column {
        id: description
        x: 20
        y: 20
        spacing: 20
        Text {
            text: "Kestrow " + Zekra.versionStr
            font.pixelSize: 16
        }
        ZDialogButton {
            objectName: "okButton"
            text: "确定"
            onClicked: dialog.close()
        }
    }
}
