import QtQuick 2.5
import QtQuick.Window 2.2
import Zekra 1.0

// The dialog for publishing one of the local resource packages to the store: it shows the
// package's name and sends nothing (OK, "发布", leaves it open). The shell opens it with the
// package's name and the package itself.
ZSimpleDialog {
    id: dialog

    property var localPackage: null
    property string name: ""

    width: 1090
    height: Screen.desktopAvailableHeight > 828 ? 828 : 700
    caption: "发布"
    showOkAndCancelBtn: true
    okBtnName: "发布"

    Text {
        x: 30
        y: 30
        text: dialog.name
        font.pixelSize: 16
    }
}
