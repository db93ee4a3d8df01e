import QtQuick 2.5
import Zekra 1.0

// The program's version information: the current version and the latest one, with a turning
// loading mark until the latest version is known.
ZSimpleDialog {
    id: dialog

    width: 560
    height: 340
    caption: "版本信息"
    okBtnName: "更新"
    showCloseBtn: false

    Column {
        x: 40
        y: 40
        spacing: 24
        Row {
            spacing: 8
            Text {
                text: "当前版本："
                font.pixelSize: 16
            }
            Text {
                objectName: "currentVersion"
                text: Zekra.versionStr
                font.pixelSize: 16
            }
        }
        Row {
            spacing: 8
            height: 32
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "最新版本："
                font.pixelSize: 16
            }
            Text {
                objectName: "lastVersion"
                anchors.verticalCenter: parent.verticalCenter
                visible: Zekra.lastVersion !== ""
                text: Zekra.lastVersion
                font.pixelSize: 16
            }
            Image {
                id: loading
                objectName: "loadingImage"
                anchors.verticalCenter: parent.verticalCenter
                visible: Zekra.lastVersion === ""
                source: "qrc:/StoreImg/images/Store/loading.png"
                RotationAnimation on rotation {
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                    running: loading.visible
                }
            }
        }
    }

    onOkButtonClicked: console.debug("update version")
}
