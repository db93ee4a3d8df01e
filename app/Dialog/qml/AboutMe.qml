import QtQuick 2.5
import Zekra 1.0

// About the program: the logo beside its name and version, a slogan and a short notice, and an
// OK button that closes the box.
ZSimpleDialog {
    id: dialog

    width: 570
    height: description.height + 140
    caption: "关于Kestrow"
    showOkAndCancelBtn: false
    showCloseBtn: true

    Row {
        x: 30
        y: 30
        spacing: 20
        Image {
            objectName: "logo"
            source: "qrc:/Dialog/images/logo.png"
        }
        Column {
            id: description
            spacing: 14
            Text {
                objectName: "productLine"
                text: "Kestrow " + Zekra.versionStr + " 桌面版"
                font.pixelSize: 18
                font.bold: true
            }
            Text {
                text: "图文并茂，轻松创作。"
                font.pixelSize: 14
            }
            Text {
                text: "© Zekra 版权所有。\n本软件受著作权法保护，未经许可不得复制或传播。"
                font.pixelSize: 12
                color: "#555555"
            }
            ZDialogButton {
                objectName: "okButton"
                text: "确定"
                onClicked: dialog.close()
            }
        }
    }
}
