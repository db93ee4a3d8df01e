import QtQuick 2.5
import Zekra 1.0

// The link with the mobile app: the switch that opens and closes the link (the main window
// starts and stops the server when uiManager.tmOpening changes), and while the desktop waits
// for a phone the QR code that the phone scans, with the address and port it names. Below them
// the state of the link, the linked phone's name, the progress of a transfer and the last
// error of the server; a server that cannot listen turns the switch back off (the main window
// does) and its reason stays shown. At the bottom "发送到手机", on while a phone is linked, sends the
// selected symbols to the phone as favourites, or the whole document when nothing is selected.
ZSimpleDialog {
    id: dialog

    // Side of the QR picture; the code sits inside a margin of four modules in its background.
    readonly property int qrSize: 200
    readonly property color qrForeground: "#000000"
    readonly property color qrBackground: "#ffffff"

    readonly property int linkState: TmServer.state
    readonly property string pairingText: TmServer.pairingText
    // Modules per side of the current code and the margin around it; both follow the session
    // (a new session brings a new text, hence a new code).
    readonly property int qrModules: pairingText !== "" ? TmServer.addressQRmodules() : 0
    readonly property int qrMargin: qrModules > 0 ? 4 * Math.floor(qrSize / qrModules) : 0
    readonly property url qrSource: pairingText !== ""
                                    ? TmServer.addressQRcode(qrSize, qrSize, qrForeground,
                                                             qrBackground)
                                    : ""
    readonly property string address: pairingText !== "" ? TmServer.localAddress() : ""
    readonly property string stateText: linkState === 2 ? "已连接"
                                        : linkState === 1 ? "等待手机连接" : "未开启"

    width: 420
    height: 520
    caption: "手机互联"
    showOkAndCancelBtn: false
    showCloseBtn: true

    Column {
        x: 30
        y: 20
        width: dialog.width - 60
        spacing: 14

        Row {
            spacing: 16
            height: 28
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "开启手机互联"
                font.pixelSize: 16
            }
            // The switch shows uiManager.tmOpening and flips it.
            Rectangle {
                id: linkSwitch
                objectName: "linkSwitch"
                readonly property bool checked: uiManager.tmOpening
                anchors.verticalCenter: parent.verticalCenter
                width: 52
                height: 26
                radius: height / 2
                color: checked ? "#2e9e3e" : "#c4c4c4"
                Rectangle {
                    x: linkSwitch.checked ? linkSwitch.width - width - 3 : 3
                    anchors.verticalCenter: parent.verticalCenter
                    width: linkSwitch.height - 6
                    height: width
                    radius: width / 2
                    color: "#ffffff"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: uiManager.tmOpening = !uiManager.tmOpening
                }
            }
        }

        // The code for the phone to scan, shown while the desktop waits for it.
        Rectangle {
            objectName: "qrFrame"
            anchors.horizontalCenter: parent.horizontalCenter
            width: dialog.qrSize + 2 * dialog.qrMargin
            height: width
            color: dialog.qrBackground
            visible: dialog.linkState === 1 && dialog.qrSource != ""
            Image {
                objectName: "qrImage"
                x: dialog.qrMargin
                y: dialog.qrMargin
                width: dialog.qrSize
                height: dialog.qrSize
                cache: false
                smooth: false
                source: dialog.qrSource
            }
        }

        Text {
            objectName: "addressText"
            visible: dialog.linkState !== 0 && TmServer.port > 0
            text: "地址：" + dialog.address + "    端口：" + TmServer.port
            font.pixelSize: 14
        }

        Row {
            spacing: 8
            Text {
                text: "状态："
                font.pixelSize: 14
            }
            Text {
                objectName: "stateText"
                text: dialog.stateText
                color: dialog.linkState === 2 ? "#2e9e3e" : "#333333"
                font.pixelSize: 14
                font.bold: dialog.linkState === 2
            }
        }

        Text {
            objectName: "remoteNameText"
            width: parent.width
            visible: dialog.linkState === 2 && TmServer.remoteName !== ""
            text: "手机：" + TmServer.remoteName
            // The name is the phone's own: shown as it is, never as markup.
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 14
        }

        // The progress of the current transfer.
        Row {
            visible: dialog.linkState === 2 && TmServer.progress > 0
            spacing: 8
            Rectangle {
                objectName: "progressBar"
                anchors.verticalCenter: parent.verticalCenter
                width: 240
                height: 8
                radius: 4
                color: "#dddddd"
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, TmServer.progress))
                    height: parent.height
                    radius: parent.radius
                    color: "#2e9e3e"
                }
            }
            Text {
                objectName: "progressText"
                text: Math.round(Math.max(0, Math.min(1, TmServer.progress)) * 100) + "%"
                font.pixelSize: 14
            }
        }

        Text {
            objectName: "errorText"
            width: parent.width
            visible: TmServer.connectResult !== ""
            text: TmServer.connectResult
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#d0021b"
            font.pixelSize: 14
        }
    }

    ZDialogButton {
        objectName: "sendToPhoneButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        enabled: dialog.linkState === 2
        text: "发送到手机"
        onClicked: TmServer.favorite()
    }
}
